// The wall-plate window against the simulated bus: targeting and the check, the transfers and their
// failures, the list and the bound boxes.
#include "bootloader_state.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/hex_dump_window.h"
#include "link/link_state.h"
#include "link/module_upload.h"
#include "link/uploading_dialog.h"
#include "link/wired_usage.h"
#include "new_can_window.h"
#include "support/clipped_text.h"
#include "support/silence_then_cancel.h"
#include "support/user_gestures.h"
#include "wired_fixture.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <optional>

using namespace kestal;
using namespace kestal::test;

namespace {

// Expected when an upload ends after part of the plate has been written; an upload whose very
// first write fails shows only "Error uploading." Compared whole, so the two blanks between its
// sentences count.
const QString kPartialPlate =
    QStringLiteral("The device holds a partial upload of its settings and map.  Please repeat the upload.");

// The buttons that follow the outcome of the device check. cmdAYT is left out because the tests
// click it while the plate is off line, to bring it back.
const char* const kDeviceButtons[] = {"cmdShowEeprom", "cmdUpdate", "cmdRefresh", "cmdDownload", "cmdVerify"};

QString boxText(QWidget* window, const char* name) {
    return PlateWindowDriver::child<QLineEdit>(window, name)->text();
}

void setBox(QWidget* window, const char* name, const QString& text) {
    PlateWindowDriver::child<QLineEdit>(window, name)->setText(text);
}

// True when all five buttons are enabled, so an EXPECT_FALSE on it is already satisfied by a
// single disabled button.
bool buttonsEnabled(QWidget* window) {
    for (const char* name : kDeviceButtons) {
        if (!PlateWindowDriver::child<QPushButton>(window, name)->isEnabled())
            return false;
    }
    return true;
}

QString status(QWidget* window) {
    return PlateWindowDriver::child<QLabel>(window, "txtStatus")->text();
}

// The address a memory write message writes to, -1 for another message.
int writeAddress(const QByteArray& message) {
    // A write message is 0x22, the low and the high byte of the address, then the data; one with
    // no data byte counts as no write. Since -1 lies below all real addresses, callers can test
    // for a write with a plain comparison.
    if (message.size() < 4 || uint8_t(message[0]) != 0x22)
        return -1;
    // The address is little-endian: 22 F0 03 gives 0xF0 | 0x03 << 8 = 1008. The casts keep bytes
    // from 0x80 up from becoming negative where char is signed.
    return uint8_t(message[1]) | uint8_t(message[2]) << 8;
}

// A map of 24 distinct entries.
QString sampleMap() {
    // Each entry is its own index as two hex digits, repeated 20 times: entry 10 is "0A" twenty
    // times, 40 digits for 20 bytes. All 24 make 960 digits, or 480 bytes, and an entry stored in
    // another's place shows up in a comparison.
    QString map;
    for (int entry = 0; entry < 24; ++entry)
        map += QStringLiteral("%1").arg(entry, 2, 16, QLatin1Char('0')).toUpper().repeated(20);
    return map;
}

}  // namespace

// Opens the window on the fixture's simulated installation. Tests that need other plates call
// project.setPlates and bus.addDevice before the window is opened, so that its list and first
// device check already use them.
class PlateWindowTest : public WiredFixture {
  protected:
    // The window open with the focus in its name box, and nothing sent since.
    CanPlateSetup* openInTheNameBox() {
        CanPlateSetup* window = PlateWindowDriver::open();
        PlateWindowDriver::child<QLineEdit>(window, "txtName")->setFocus();
        // The focus change has to be worked off before the record is cleared, or lines it causes
        // would be counted against the test.
        processPendingEvents();
        sim.clearReceived();
        return window;
    }
};

TEST_F(PlateWindowTest, SelectingAPlateTargetsAndChecksIt) {
    // The identifier, room and device match the second row below. In the version bytes the first
    // is the device type and the last two give 0.2.3, which differs from the first plate's 0.1.8,
    // so a status left over from that plate cannot pass.
    bus.addDevice(101, 300, 2, 2, QByteArray::fromHex("0200000203"));
    // A row is identifier, room, device, name, options and map, split by bars. The blanks before
    // 300 and 2 are deliberate: numbers may be stored with them, and the list text expected below
    // has none.
    project.setPlates({QStringLiteral("100|4|1|Hall|0|"), QStringLiteral("101| 300| 2|Stairs|0|"),
                       QStringLiteral("102|5|9|Gone|0|"), QStringLiteral("103|0|1|No room|0|")});
    CanPlateSetup* window = PlateWindowDriver::open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Plate Setup"));
    EXPECT_EQ(PlateWindowDriver::child<QListWidget>(window, "lstPlates")->item(1)->text(),
              QStringLiteral("300 : 2 - Stairs"));
    // The first row is selected and checked by opening the window, without a click.
    EXPECT_EQ(status(window), QStringLiteral("On-Line. Version 0.1.8"));
    EXPECT_TRUE(buttonsEnabled(window));
    EXPECT_TRUE(window->deviceOnline());

    sim.clearReceived();
    PlateWindowDriver::selectLine(window, 1);
    // Room 300 is sent as low byte and high byte, 1 * 256 + 44, hence "ro:44,1". After the device
    // number, "tcan" announces a message and "FB" is the message itself, the version request.
    EXPECT_EQ(sim.receivedLines(), (QStringList{"ro:44,1", "ch:2", "tcan", "FB"}));
    EXPECT_EQ(status(window), QStringLiteral("On-Line. Version 0.2.3"));
    // The number holds the version with two decimal places for its last part: 0.2.3 becomes 2 *
    // 100 + 3.
    EXPECT_EQ(window->deviceCheck().version, 203);

    // Nothing answers at room 5, device 9.
    PlateWindowDriver::selectLine(window, 2);
    EXPECT_EQ(status(window), QString());
    EXPECT_FALSE(buttonsEnabled(window));
    EXPECT_FALSE(window->deviceOnline());

    // Room 0 is no target: nothing is sent, and the buttons stay off.
    PlateWindowDriver::selectLine(window, 1);
    // Going back to a plate that answers turns the buttons on first. Without this step they would
    // still be off from the plate before, and the check for room 0 would prove nothing.
    ASSERT_TRUE(buttonsEnabled(window));
    sim.clearReceived();
    PlateWindowDriver::selectLine(window, 3);
    EXPECT_TRUE(sim.receivedLines().isEmpty());
    EXPECT_EQ(status(window), QString());
    EXPECT_FALSE(buttonsEnabled(window));
    EXPECT_TRUE(clippedTexts(window).isEmpty()) << clippedTexts(window).join(u'\n').toStdString();
}

TEST_F(PlateWindowTest, AnotherTypeIsTheWrongDevice) {
    // The version part still reads 0.1.8 and just the leading type byte differs, 3 instead of 2,
    // so the refusal can come from the type alone.
    bus.setDeviceVersion(100, QByteArray::fromHex("0300000108"));
    CanPlateSetup* window = PlateWindowDriver::open();
    EXPECT_EQ(status(window), QStringLiteral("Wrong Device!"));
    EXPECT_FALSE(buttonsEnabled(window));
}

TEST_F(PlateWindowTest, UploadWritesIdentityOptionsNameAndMapInOrder) {
    // The blanks before the numbers must not disturb the upload, and the accented letter has to
    // reach the plate as the single byte E9.
    project.setPlates({QStringLiteral(" 100| 4| 1|Hall \u00e9|3|") + sampleMap()});
    CanPlateSetup* window = PlateWindowDriver::open();
    bus.clearMessages();
    env.messages.clear();
    // What the progress dialog shows while the upload goes out, caption by caption.
    auto* progress = WindowRegistry::instance<UploadingDialog>();
    // Collected from the title signal because the upload runs to its end inside the click below;
    // afterwards just the last caption could still be read.
    QStringList captions;
    QObject::connect(progress, &QWidget::windowTitleChanged, progress,
                     [&](const QString& caption) { captions.append(caption); });
    QList<int> maxima;
    // Runs on the simulator's transmissions, which happen while the click on Upload has not yet
    // returned. That makes it the place to see the state during the transfer: the plate window
    // must be disabled for as long as the dialog is up.
    QObject::connect(&sim, &sim::SimInstallation::transmit, &sim, [&] {
        if (!progress->isVisible())
            return;
        EXPECT_FALSE(window->isEnabled());
        if (!maxima.contains(progress->progressBar()->maximum()))
            maxima.append(progress->progressBar()->maximum());
    });
    PlateWindowDriver::click(window, "cmdUpdate");
    EXPECT_EQ(captions, (QStringList{"Uploading..", "Checking Map Data..", "Uploading..", ""}));
    // One single maximum means the bar's range was not changed while the dialog was visible, and
    // the value below shows that the bar ended exactly full.
    EXPECT_EQ(maxima, QList<int>{457});
    EXPECT_EQ(WindowRegistry::loaded<UploadingDialog>()->progressBar()->value(), 457);
    EXPECT_TRUE(env.messages.shown().isEmpty()) << env.messages.texts().join(u'\n').toStdString();
    QStringList writes;
    for (const QByteArray& message : bus.messages()) {
        if (writeAddress(message) >= 0)
            writes.append(QString::number(writeAddress(message)));
    }
    // Identifier at 1, room at 3, options at 6, then the 16 name bytes from 1008 in steps of five.
    // The last name write, at 1023, has one byte left to carry.
    QStringList expected{"1", "3", "6", "1008", "1013", "1018", "1023"};
    // A map entry of 20 bytes takes four writes of five bytes. Entry 23, part 3 goes to 256 + 460
    // + 15 = 731, so the map ends at 735.
    for (int entry = 0; entry < 24; ++entry)
        for (int part = 0; part < 4; ++part)
            expected.append(QString::number(256 + 20 * entry + 5 * part));
    EXPECT_EQ(writes, expected);
    // Both numbers are stored low byte first: 64 00 is identifier 100 and 04 00 is room 4.
    EXPECT_EQ(bus.memory(4, 1, 0, 1, 4), QByteArray::fromHex("64000400"));
    EXPECT_EQ(bus.memory(4, 1, 0, 6, 1), QByteArray::fromHex("03"));
    // The name fills its 16 bytes: six characters and ten blanks.
    EXPECT_EQ(bus.memory(4, 1, 0, 1008, 16), QByteArray("Hall \xE9          "));
    EXPECT_EQ(bus.memory(4, 1, 0, 256, 480), QByteArray::fromHex(sampleMap().toLatin1()));
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(WindowRegistry::instance<UploadingDialog>()->isVisible());
}

TEST_F(PlateWindowTest, ShortMapIsPaddedStoredBackAndUploaded) {
    // 900 digits are 60 short of the 960 a full map needs.
    project.setPlates({QStringLiteral("100|4|1|Hall|0|") + QString(900, QLatin1Char('1'))});
    CanPlateSetup* window = PlateWindowDriver::open();
    PlateWindowDriver::click(window, "cmdUpdate");
    const QString padded = QString(900, QLatin1Char('1')) + QString(60, QLatin1Char('F'));
    // The padded text replaces the short one in the project as well, so the stored map and the
    // plate's memory agree after the upload.
    EXPECT_EQ(project.rows(QStringLiteral("SELECT MapData FROM canPlate")), QStringList{padded});
    // The 900 digits fill bytes 0 to 449 of the map. Reading 40 bytes from byte 440 therefore
    // gives the last ten of 0x11 and the first 30 of the padding.
    EXPECT_EQ(bus.memory(4, 1, 0, 256 + 440, 40), QByteArray(10, '\x11') + QByteArray(30, '\xFF'));
}

TEST_F(PlateWindowTest, CancelStopsBetweenEntries) {
    CanPlateSetup* window = PlateWindowDriver::open();
    bus.clearMessages();
    int entries = 0;
    // Cancel, answered Yes, as the third map entry goes out.
    QObject::connect(&sim, &sim::SimInstallation::transmit, &sim, [&] {
        const auto& sent = bus.messages();
        // 256 + 40 is the first write of the entry with index 2. The counter comes last in the
        // condition, so it moves on a matching write alone and the flag is cleared just once, even
        // if that message is seen again.
        if (!sent.isEmpty() && writeAddress(sent.back()) == 256 + 40 && entries++ == 0) {
            gTransferOk = false;
        }
    });
    PlateWindowDriver::click(window, "cmdUpdate");
    int mapWrites = 0;
    for (const QByteArray& message : bus.messages()) {
        // The map occupies addresses 256 to 735. The bounds leave out the identity writes below it
        // and the name writes from 1008 on.
        if (writeAddress(message) >= 256 && writeAddress(message) < 736)
            ++mapWrites;
    }
    // The flag is cleared at the first of the entry's four writes, yet the other three still
    // follow: 3 * 4 = 12. Clearing the flag takes effect between entries, unlike closing the
    // window, which stops after the write in hand.
    EXPECT_EQ(mapWrites, 12) << "three whole entries, then nothing";
    EXPECT_TRUE(window->isEnabled());
}

// The window's close box pressed as the third map entry goes out.
TEST_F(PlateWindowTest, ClosingTheWindowDuringTheUploadAsksFirst) {
    // Both answers go through the same steps. The window is opened anew in each pass, since Yes
    // leaves it closed.
    for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        SCOPED_TRACE(answer == MessageAnswer::Yes ? "Yes" : "No");
        CanPlateSetup* window = PlateWindowDriver::open();
        bus.clearMessages();
        env.messages.clear();
        env.messages.answers = {answer};
        // Empty until the window has been asked to close, which keeps a second transmission of the
        // same write from closing it again.
        std::optional<bool> accepted;
        const QMetaObject::Connection closing =
            QObject::connect(&sim, &sim::SimInstallation::transmit, &sim, [&] {
                const auto& sent = bus.messages();
                if (!sent.isEmpty() && writeAddress(sent.back()) == 256 + 40 && !accepted)
                    accepted = window->close();
            });
        PlateWindowDriver::click(window, "cmdUpdate");
        // The handler refers to variables of this pass, while the simulator lives on into the next
        // one, so the connection must end here.
        QObject::disconnect(closing);
        // A window whose close was confirmed during the upload goes away after it, so pending
        // events are worked off before its visibility is checked.
        processPendingEvents();
        int mapWrites = 0;
        for (const QByteArray& message : bus.messages()) {
            if (writeAddress(message) >= 256 && writeAddress(message) < 736)
                ++mapWrites;
        }
        // The close is refused at that moment whatever the answer, because the upload still runs
        // inside the click. An empty optional is not equal to false either, so the test also fails
        // if the close was never tried.
        EXPECT_EQ(accepted, false);
        if (answer == MessageAnswer::No) {
            EXPECT_EQ(mapWrites, 4 * 24) << "the whole map";
            EXPECT_EQ(env.messages.texts(), QStringList{"Cancel Incomplete Upload - Are you sure?"});
            EXPECT_TRUE(window->isVisible());
        } else {
            // Here the upload stops within the third entry: 2 * 4 + 1 = 9 writes.
            EXPECT_EQ(mapWrites, 2 * 4 + 1) << "two whole entries and the write in hand, then nothing";
            EXPECT_EQ(env.messages.texts(),
                      (QStringList{"Cancel Incomplete Upload - Are you sure?", kPartialPlate}));
            EXPECT_FALSE(window->isVisible()) << "closed once the upload had ended";
        }
        EXPECT_TRUE(window->isEnabled());
        EXPECT_FALSE(WindowRegistry::instance<UploadingDialog>()->isVisible());
    }
}

TEST_F(PlateWindowTest, SilentDeviceEndsTheUploadWithOneMessage) {
    CanPlateSetup* window = PlateWindowDriver::open();
    ASSERT_TRUE(window->deviceOnline());
    env.messages.clear();
    // It answers the check, then falls silent: the interface says "OK" but the device no prompt...
    sim.setFault(sim::Fault::Silence, 0, -1, QStringLiteral("22"));
    PlateWindowDriver::click(window, "cmdUpdate");
    // No write got through, so the plate holds nothing partial and the message about a partial
    // upload must not follow.
    EXPECT_EQ(env.messages.texts(), QStringList{"Error uploading."});
    EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Trouble"));
    EXPECT_TRUE(window->isEnabled());
}

// The bus falls silent in the middle of the map and the user cancels: the upload ends at once, with no
// failure message, only what the plate now holds, and nothing more goes on the wire but the line of a
// message already announced with "tcan" (the interface takes the next line as the message).
TEST_F(PlateWindowTest, CancelWhileTheBusIsSilentEndsTheUploadAtOnce) {
    // Each case places the Cancel in another wait of the message exchange. What may still go out
    // depends on it: one line if "tcan" has been sent and the message is due, none otherwise.
    const struct {
        const char* name;
        bool interfaceAnswers;  // the interface still answers "tcan" with "Data?"
        qint64 cancelAfterMs;
        int linesAfter;  // the message line announced before the Cancel
    } cases[] = {
        {"waiting for OK", false, 2000, 0},
        {"waiting for Data? in the second attempt", false, 7000, 1},
        {"in the third attempt, the interface still answering", true, 12000, 0},
    };
    CanPlateSetup* window = PlateWindowDriver::open();
    ASSERT_TRUE(window->deviceOnline());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.messages.clear();
        // The silence of the case before would otherwise still be in force, and this upload would
        // fail at its start instead of in the map.
        sim.clearFaults();
        int writes = 0;
        // Silent from the third map entry's first write on.
        SilenceThenCancel cancel(
            sim,
            [&](const QString& line) {
                // The line is the message in hex, so it is turned back into bytes to read its
                // address. The counter stands last, so the condition holds for the first write to
                // 296 and not for its repetitions.
                return line.startsWith(QLatin1String("22")) &&
                       writeAddress(QByteArray::fromHex(line.toLatin1())) == 256 + 40 && writes++ == 0;
            },
            c.cancelAfterMs, c.interfaceAnswers ? QStringLiteral("22") : QString());
        PlateWindowDriver::click(window, "cmdUpdate");
        // The time runs from the Cancel, not from the start of the silence, so the case's own
        // delay does not count against the limit.
        EXPECT_TRUE(cancel.endedWithin(1500, std::string("msFromCancelToEnd ") + c.name));
        const QStringList after = cancel.linesSincePress();
        EXPECT_EQ(after.size(), c.linesAfter) << after.join(u' ').toStdString();
        for (const QString& line : after)
            EXPECT_TRUE(line.startsWith(QLatin1String("22"))) << line.toStdString();
        // The user ended this upload, so the question and the state of the plate are reported,
        // without "Error uploading."
        EXPECT_EQ(env.messages.texts(),
                  (QStringList{"Cancel Incomplete Upload - Are you sure?", kPartialPlate}));
        EXPECT_TRUE(window->isEnabled());
        EXPECT_FALSE(WindowRegistry::instance<UploadingDialog>()->isVisible());
    }
}

// A bus that no longer answers at all is reported after one attempt of a message, not after five.
TEST_F(PlateWindowTest, ABusThatFallsSilentIsReportedWithinFifteenSeconds) {
    CanPlateSetup* window = PlateWindowDriver::open();
    ASSERT_TRUE(window->deviceOnline());
    env.messages.clear();
    // Stays negative until the first message appears, which is the moment the user learns of the
    // failure.
    qint64 reportedAt = -1;
    int tcans = 0;
    // About 900 bytes into the upload.
    SilenceThenCancel silence(
        sim, [&tcans](const QString& line) { return line == QLatin1String("tcan") && ++tcans == 40; }, -1);
    // Two messages are expected. Keeping just the first time stops the one about the partial
    // upload from overwriting it.
    env.messages.onShow = [&](const MessageRequest&) {
        // The namespace is written out because the C library has a clock() of its own, which the
        // using directive at the top could make ambiguous.
        if (reportedAt < 0)
            reportedAt = kestal::clock().nowMs();
    };
    // The silence begins at the 40th "tcan" of this upload; the lines of the check at opening went
    // by before the counting started. The delay of -1 means that no Cancel is pressed, so the
    // upload has to give up by itself.
    PlateWindowDriver::click(window, "cmdUpdate");
    // The callback refers to a local variable of this test and must not outlive it.
    env.messages.onShow = nullptr;
    ASSERT_TRUE(silence.fellSilent());
    RecordProperty("msFromSilenceToReport", std::to_string(reportedAt - silence.silentAtMs()));
    EXPECT_EQ(env.messages.texts(), (QStringList{"Error uploading.", kPartialPlate}));
    EXPECT_LE(reportedAt - silence.silentAtMs(), 15000)
        << "reported " << reportedAt - silence.silentAtMs() << " ms after the bus fell silent";
    // Measured again after the click has returned, so the limit covers the whole end of the upload
    // and not just its first message.
    EXPECT_LE(kestal::clock().nowMs() - silence.silentAtMs(), 15000);
    EXPECT_TRUE(window->isEnabled());
}

// A stored or typed identifier, room or options text that is no whole number the plate can take is
// refused with the window's range message: nothing is written, no identifier or room 0.
TEST_F(PlateWindowTest, UploadRefusesBoxesWithoutANumberInRange) {
    // Each row spoils one box and keeps the other two valid, so the message names the box at
    // fault. "1e30" reads as a number but lies far outside the range, and the row of twenty nines
    // does not fit a 64-bit integer.
    const struct {
        const char* uid;
        const char* room;
        const char* options;
        const char* message;
    } cases[] = {
        {"abc", "4", "3", "UID out of range.  Must be 0 to 2047"},
        {"", "4", "3", "UID out of range.  Must be 0 to 2047"},
        {"100", "abc", "3", "Room out of range.  Must be 1 to 1023"},
        {"100", "", "3", "Room out of range.  Must be 1 to 1023"},
        {"100", "1e30", "3", "Room out of range.  Must be 1 to 1023"},
        {"100", "4", "1e30", "Options out of range."},
        {"100", "4", "99999999999999999999", "Options out of range."},
    };
    project.setPlates({QStringLiteral("100|4|1|Hall|3|") + sampleMap()});
    CanPlateSetup* window = PlateWindowDriver::open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.uid) + "|" + c.room + "|" + c.options);
        // All three boxes are set in each pass, because the previous case left its bad text in one
        // of them.
        setBox(window, "txtUid", QString::fromLatin1(c.uid));
        setBox(window, "txtRoom", QString::fromLatin1(c.room));
        setBox(window, "txtOptions", QString::fromLatin1(c.options));
        bus.clearMessages();
        env.messages.clear();
        PlateWindowDriver::click(window, "cmdUpdate");
        EXPECT_EQ(env.messages.texts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Trouble"));
        // Other messages may go out, and writeAddress gives -1 for them; a single memory write of
        // any kind fails the test.
        for (const QByteArray& message : bus.messages())
            EXPECT_LT(writeAddress(message), 0) << message.toHex().toStdString();
    }
}

// An identifier, room or device box typed with text that only starts with a number, or a fraction, is
// no number the plate takes: Upload is refused with the box's range and writes nothing, and
// "Are You There" targets nothing, rather than the plate getting the number in front of the text.
TEST_F(PlateWindowTest, BoxesTypedWithTextAfterTheNumberAreRefusedAndNothingIsWritten) {
    project.setPlates({QStringLiteral("100|4|1|Hall|3|") + sampleMap()});
    CanPlateSetup* window = PlateWindowDriver::open();
    EXPECT_TRUE(clippedTexts(window).isEmpty());
    // These 16 bytes take in identifier, room and options at 1 to 6, the part of the plate that a
    // half-read number would change.
    const QByteArray memoryBefore = bus.memory(4, 1, 0, 0, 16);
    const struct {
        const char* box;
        const char* typed;
        const char* message;
    } cases[] = {
        {"txtUid", "12abc", "UID out of range.  Must be 0 to 2047"},
        {"txtUid", "12.5", "UID out of range.  Must be 0 to 2047"},
        {"txtRoom", "4abc", "Room out of range.  Must be 1 to 1023"},
        {"txtRoom", "4.5", "Room out of range.  Must be 1 to 1023"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        auto* box = PlateWindowDriver::child<QLineEdit>(window, c.box);
        const QString before = box->text();
        // The text is entered as a user's typing rather than with setText, so the box's handling
        // of input is part of the test.
        retypeBox(box, QString::fromLatin1(c.typed));
        bus.clearMessages();
        env.messages.clear();
        clickControl(PlateWindowDriver::child<QPushButton>(window, "cmdUpdate"));
        EXPECT_EQ(env.messages.texts(), QStringList{QString::fromLatin1(c.message)});
        for (const QByteArray& message : bus.messages())
            EXPECT_LT(writeAddress(message), 0) << message.toHex().toStdString();
        // The good text goes back in, so that the next case again has one bad box and its message
        // is not hidden by this one.
        retypeBox(box, before);
    }
    EXPECT_EQ(bus.memory(4, 1, 0, 0, 16), memoryBefore);

    // A device box that only starts with a number targets no device.
    retypeBox(PlateWindowDriver::child<QLineEdit>(window, "txtDevice"), QStringLiteral("1x"));
    sim.clearReceived();
    clickControl(PlateWindowDriver::child<QPushButton>(window, "cmdAYT"));
    // Neither a device nor a room line may appear: with either, the interface would be pointed at
    // a plate the user did not name.
    EXPECT_EQ(sim.receivedLines().filter(QStringLiteral("ch:")), QStringList());
    EXPECT_EQ(sim.receivedLines().filter(QStringLiteral("ro:")), QStringList());
}

TEST_F(PlateWindowTest, FailedOrShortReadsChangeNothing) {
    project.setPlates({QStringLiteral("100|4|1|Hall|0|") + sampleMap()});
    // The plate's contents differ from the project on purpose: the map is 0x55 throughout, the
    // identifier 7 and the room 9. Had a failed read been taken over even in part, the boxes would
    // show it.
    bus.setMemory(4, 1, 0, 256, QByteArray(480, '\x55'));
    bus.setMemory(4, 1, 0, 1, QByteArray::fromHex("0700090000"));
    CanPlateSetup* window = PlateWindowDriver::open();
    // A button, the fault to set before it is clicked, and the messages expected in order. The
    // fault is a function so that it takes effect in its own pass and not when the table is built.
    struct Case {
        const char* button;
        std::function<void()> fault;
        QStringList texts;
    };
    const Case cases[] = {
        {"cmdDownload",
         [&] { sim.setFault(sim::Fault::Silence, 0, 1, QStringLiteral("24")); },
         {"Error communicating with the device (2).", "Error reading data from the device."}},
        {"cmdDownload",
         [&] { bus.shortenReplies(1, 3); },
         {"Error communicating with the device (2).", "Error reading data from the device."}},
        {"cmdVerify",
         [&] { bus.shortenReplies(1, 5); },
         {"Error communicating with the device (2).", "Verifiy Failed"}},
        // The identity's second request asks for one byte; the name's reads fail the same way.
        {"cmdRefresh", [&] { bus.lengthenReplies(1, 1); }, {"Error communicating with the device (2)."}},
        {"cmdRefresh", [&] { bus.shortenReplies(1, 2); }, {"Error communicating with the device (2)."}},
    };
    for (const Case& c : cases) {
        // A read that failed may leave the plate off line, so each case starts with a new check
        // and makes sure it succeeded.
        PlateWindowDriver::click(window, "cmdAYT");
        ASSERT_TRUE(window->deviceOnline()) << c.button;
        env.messages.clear();
        // Set after the check on purpose: a fault meant for a single reply would otherwise be used
        // up by the version reply and never reach the read under test.
        c.fault();
        PlateWindowDriver::click(window, c.button);
        EXPECT_EQ(env.messages.texts(), c.texts) << c.button;
        EXPECT_EQ(boxText(window, "txtMapData"), sampleMap()) << c.button;
        EXPECT_EQ(boxText(window, "txtUid"), QStringLiteral("100")) << c.button;
        EXPECT_EQ(boxText(window, "txtName"), QStringLiteral("Hall")) << c.button;
    }
    // The boxes are bound to the project, so the stored row is compared too: a value that was
    // briefly written there would count as a change.
    EXPECT_EQ(project.rows(QStringLiteral("SELECT UniqudId, RoomName, MapData FROM canPlate")),
              QStringList{QStringLiteral("100|Hall|") + sampleMap()});
}

TEST_F(PlateWindowTest, DownloadVerifyAndRefreshReadThePlate) {
    bus.setMemory(4, 1, 0, 256, QByteArray::fromHex(sampleMap().toLatin1()));
    // D2 04 is identifier 1234, 0x04D2 with the low byte first, and 04 00 is room 4.
    bus.setMemory(4, 1, 0, 1, QByteArray::fromHex("D2040400"));
    // Five letters, two control bytes and nine blanks make up the 16 bytes. The control bytes tell
    // apart the two ways of reading the name that are checked below.
    bus.setMemory(4, 1, 0, 1008, QByteArray("Lobby\x01\x02", 7) + QByteArray(9, ' '));
    CanPlateSetup* window = PlateWindowDriver::open();
    // Answers the question about overwriting, which Download asks before it replaces the map.
    env.messages.answers = {MessageAnswer::Ok};
    PlateWindowDriver::click(window, "cmdDownload");
    EXPECT_EQ(env.messages.texts(), QStringList{"Overwrite the existing?"});
    EXPECT_EQ(project.rows(QStringLiteral("SELECT MapData FROM canPlate")), QStringList{sampleMap()});

    // Lower-case digits hold the same bytes.
    setBox(window, "txtMapData", sampleMap().toLower());
    env.messages.clear();
    PlateWindowDriver::click(window, "cmdVerify");
    EXPECT_EQ(env.messages.texts(), QStringList{"Verifiy Passed"});
    // The map's first byte is 00, so this changes exactly one byte of 480, which must be enough to
    // fail the comparison.
    setBox(window, "txtMapData", QStringLiteral("AB") + sampleMap().mid(2));
    env.messages.clear();
    PlateWindowDriver::click(window, "cmdVerify");
    EXPECT_EQ(env.messages.texts(), QStringList{"Verifiy Failed"});

    PlateWindowDriver::click(window, "cmdRefresh");
    EXPECT_EQ(boxText(window, "txtUid"), QStringLiteral("1234"));
    EXPECT_EQ(boxText(window, "txtRoom"), QStringLiteral("4"));
    // Refresh turns the two control bytes into blanks and keeps the length: 5 letters and 11
    // blanks.
    EXPECT_EQ(boxText(window, "txtName"), QStringLiteral("Lobby") + QString(11, QLatin1Char(' ')));
    // getPlateName drops the control bytes instead, which leaves 5 letters and 9 blanks, 14
    // characters in all.
    EXPECT_EQ(*window->getPlateName(), QStringLiteral("Lobby") + QString(9, QLatin1Char(' ')));
    EXPECT_EQ(*window->getPlateMap(), sampleMap());
    bus.silenceDevice(1);
    // A plate that does not answer gives no name at all, which callers can tell from an empty one.
    EXPECT_FALSE(window->getPlateName());
}

TEST_F(PlateWindowTest, IdentWarnsBelowTheFloorAndSendsCom8) {
    // 0.1.6, one step below the version that Ident asks for.
    bus.setDeviceVersion(100, QByteArray::fromHex("0200000106"));
    CanPlateSetup* window = PlateWindowDriver::open();
    env.messages.clear();
    PlateWindowDriver::click(window, "cmdIdent");
    EXPECT_EQ(env.messages.texts(), QStringList{"Firmware version 0.1.7 or later required."});
    // The warning does not stop the command. The device is recorded as room * 256 + device, here 4
    // * 256 + 1 = 1025.
    EXPECT_EQ(bus.identified(), QList<quint32>{4 << 8 | 1});
    // Exactly the required version, to show that the limit itself passes without a warning.
    bus.setDeviceVersion(100, QByteArray::fromHex("0200000107"));
    env.messages.clear();
    PlateWindowDriver::click(window, "cmdIdent");
    EXPECT_TRUE(env.messages.texts().isEmpty());
    EXPECT_EQ(bus.identified().size(), 2);
}

TEST_F(PlateWindowTest, ShowEepromDumpsTheWholeMemory) {
    bus.setMemory(4, 1, 0, 0, QByteArray::fromHex("00112233"));
    CanPlateSetup* window = PlateWindowDriver::open();
    PlateWindowDriver::click(window, "cmdShowEeprom");
    // Looks up the window without creating it, so a null pointer here means that the button did
    // not open one.
    auto* dump = WindowRegistry::loaded<HexDumpWindow>();
    ASSERT_NE(dump, nullptr);
    EXPECT_TRUE(dump->isVisible());
    const QString text = dump->text()->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("000:  00 11 22 33 00 "))) << text.left(40).toStdString();
    // 3F0 is 1008, the start of the last row of 16 bytes, and 1008 + 16 = 1024.
    EXPECT_TRUE(text.contains(QStringLiteral("3F0:  "))) << "1024 bytes";
}

TEST_F(PlateWindowTest, BoxRulesAndOptions) {
    CanPlateSetup* window = PlateWindowDriver::open();
    auto* enable = PlateWindowDriver::child<QCheckBox>(window, "chkProgEnable");
    // The check box shows bit 0 of the options. Clicking it changes that bit and leaves the
    // others: 3 becomes 2, then 3 again.
    setBox(window, "txtOptions", QStringLiteral("3"));
    EXPECT_TRUE(enable->isChecked());
    QTest::mouseClick(enable, Qt::LeftButton);
    EXPECT_EQ(boxText(window, "txtOptions"), QStringLiteral("2"));
    QTest::mouseClick(enable, Qt::LeftButton);
    EXPECT_EQ(boxText(window, "txtOptions"), QStringLiteral("3"));
    struct Case {
        const char* typed;
        const char* shown;
    };
    // 2047 is the highest identifier. 2048 is replaced by 1999 as soon as it is entered, while -1
    // stays in the box although Upload accepts nothing below 0.
    for (const Case& c : {Case{"2048", "1999"}, Case{"2047", "2047"}, Case{"-1", "-1"}}) {
        setBox(window, "txtUid", QString::fromLatin1(c.typed));
        EXPECT_EQ(boxText(window, "txtUid"), QString::fromLatin1(c.shown));
    }
    // No save button was clicked: changes to the boxes reach the project at once, so the row holds
    // the last value of each.
    EXPECT_EQ(project.rows(QStringLiteral("SELECT UniqudId, Options FROM canPlate")), QStringList{"-1|3"});
}

TEST_F(PlateWindowTest, ClickingTheDeviceBoxBeforeActivationFillsItWhenTheRoomIsEmpty) {
    // The first row has no room and the second has one. The second also shows that the click
    // changes the selected plate and no other.
    project.setPlates({QStringLiteral("100||7|Hall|0|"), QStringLiteral("101|4|8|Stairs|0|")});
    // Built directly instead of through the driver's open(), which would activate it and so end
    // the state this test is about.
    CanPlateSetup window;  // loaded, not yet activated
    ASSERT_FALSE(window.editorReady());
    auto* device = PlateWindowDriver::child<QLineEdit>(&window, "txtDevice");
    ASSERT_EQ(boxText(&window, "txtRoom"), QString());
    QTest::mouseClick(device, Qt::LeftButton);
    EXPECT_EQ(device->text(), QStringLiteral("1"));
    EXPECT_EQ(project.rows(QStringLiteral("SELECT DeviceNumber FROM canPlate ORDER BY UniqudId")),
              (QStringList{"1", "8"}));

    // A room in the box leaves the device number alone.
    setBox(&window, "txtRoom", QStringLiteral("4"));
    setBox(&window, "txtDevice", QStringLiteral("9"));
    QTest::mouseClick(device, Qt::LeftButton);
    EXPECT_EQ(device->text(), QStringLiteral("9"));
}

TEST_F(PlateWindowTest, ClickingTheDeviceBoxOfAnActiveWindowChangesNothing) {
    project.setPlates({QStringLiteral("100|4|7|Hall|0|")});
    CanPlateSetup* window = PlateWindowDriver::open();
    // The same empty room as in the test before; what differs is that this window is active, and
    // the 7 must stay.
    setBox(window, "txtRoom", QString());
    QTest::mouseClick(PlateWindowDriver::child<QLineEdit>(window, "txtDevice"), Qt::LeftButton);
    EXPECT_EQ(boxText(window, "txtDevice"), QStringLiteral("7"));
}

TEST_F(PlateWindowTest, FocusOnTheWindowItselfTargetsThePlateAgain) {
    CanPlateSetup* window = openInTheNameBox();
    // A click where no control is gives the window itself the focus.
    const QPoint bare(window->width() - 4, window->height() - 4);
    // If a control lay under this point it would take the click and the focus, and the test would
    // no longer be about the window itself.
    ASSERT_EQ(window->childAt(bare), nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, bare);
    processPendingEvents();
    EXPECT_EQ(QApplication::focusWidget(), window);
    // The full sequence of room, device and version request, the same as for selecting the plate
    // in the list.
    EXPECT_EQ(sim.receivedLines(), (QStringList{"ro:4,0", "ch:1", "tcan", "FB"}));

    // A control taking the focus is no reason to target.
    sim.clearReceived();
    PlateWindowDriver::child<QLineEdit>(window, "txtName")->setFocus();
    processPendingEvents();
    EXPECT_TRUE(sim.receivedLines().isEmpty());
}

// The same click while another window's module upload runs: nothing goes between the upload's lines;
// the plate is targeted once the upload has ended, the window still being the active one.
TEST_F(PlateWindowTest, FocusOnTheWindowDuringAnotherWindowsUploadTargetsThePlateAfterIt) {
    CanPlateSetup* window = openInTheNameBox();
    const QPoint bare(window->width() - 4, window->height() - 4);
    QStringList duringUpload;
    // Listens to the lines without answering them: returning nothing leaves the reply to the
    // simulator. A line is noted only if it arrives while a module upload is running.
    sim.addCommandHandler([&duringUpload](const QString& line) -> std::optional<QString> {
        if (ModuleUpload::isRunning())
            duringUpload << line;
        return std::nullopt;
    });
    {
        ModuleUpload upload({}, u"the dimming profile", QStringLiteral("Calculating Data"), 64);
        ASSERT_TRUE(upload.started());
        window->activateWindow();
        // Starting the upload may have moved the activation elsewhere. The click gives the window
        // the focus only if it is the active one, so this is waited for, for at most a second.
        waitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 1000);
        QTest::mouseClick(window, Qt::LeftButton, {}, bare);
        processPendingEvents();
        EXPECT_EQ(QApplication::focusWidget(), window);
        // The events are worked off once more before the upload ends, so that a targeting that did
        // not wait for the end would still be caught as a line during the upload.
        processPendingEvents();
        upload.end();
    }
    // The postponed targeting runs from the event loop, after the upload has ended and its scope
    // has closed.
    processPendingEvents();
    EXPECT_EQ(duringUpload, QStringList());
    EXPECT_EQ(sim.receivedLines(), (QStringList{"ro:4,0", "ch:1", "tcan", "FB"}));
}

TEST_F(PlateWindowTest, MoreThan129PlatesAreSelectable) {
    QStringList rows;
    // The last pass gives identifier 200 + 139 = 339 and device 140, the one plate that the bus is
    // given below. "%2" appears twice, and one arg() call fills both places.
    for (int i = 0; i < 140; ++i)
        rows.append(QStringLiteral("%1|4|%2|Plate %2|0|").arg(200 + i).arg(i + 1));
    project.setPlates(rows);
    bus.addDevice(339, 4, 140, 2);
    CanPlateSetup* window = PlateWindowDriver::open();
    EXPECT_EQ(PlateWindowDriver::child<QListWidget>(window, "lstPlates")->count(), 140);
    PlateWindowDriver::selectLine(window, 139);
    EXPECT_EQ(boxText(window, "txtDevice"), QStringLiteral("140"));
    EXPECT_TRUE(window->deviceOnline());
    // The identifier of a plate far down the list is marked as in use like the others.
    EXPECT_TRUE(gUidInUse[339]);
}

TEST_F(PlateWindowTest, DeleteKeepsTheLastPlate) {
    project.setPlates({QStringLiteral("100|4|1|Hall|0|"), QStringLiteral("101|4|2|Stairs|0|")});
    CanPlateSetup* window = PlateWindowDriver::open();
    PlateWindowDriver::selectLine(window, 1);
    env.messages.answers = {MessageAnswer::Ok};
    PlateWindowDriver::click(window, "cmdDelete");
    EXPECT_EQ(project.rows(QStringLiteral("SELECT RoomName FROM canPlate")), QStringList{"Hall"});
    // With the second plate gone the selection must move to a line that still exists.
    EXPECT_EQ(PlateWindowDriver::child<QListWidget>(window, "lstPlates")->currentRow(), 0);
    env.messages.clear();
    env.messages.answers = {MessageAnswer::Ok};
    PlateWindowDriver::click(window, "cmdDelete");
    // The question comes first even for the last plate; the refusal follows after it has been
    // confirmed with Ok.
    EXPECT_EQ(env.messages.texts(),
              (QStringList{"Delete current record.  Are you sure?",
                           "Can't delete the last record.  Edit it rather than deleting it."}));
    EXPECT_EQ(project.rows(QStringLiteral("SELECT RoomName FROM canPlate")), QStringList{"Hall"});
}

TEST_F(PlateWindowTest, AddPollsThePlatesOfItsType) {
    CanPlateSetup* window = PlateWindowDriver::open();
    // Two messages are expected: Ok starts the poll, and No turns down the one that follows it.
    env.messages.answers = {MessageAnswer::Ok, MessageAnswer::No};
    bus.clearMessages();
    PlateWindowDriver::click(window, "cmdAddPlate");
    // The second message does not have to be up when the click returns, so it is waited for, for
    // at most two seconds.
    waitFor([&] { return env.messages.shown().size() == 2; }, 2000);
    EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Poll setup"));
    // The first message on the bus is the poll; its last byte is 2, the device type of the plates.
    EXPECT_EQ(bus.messages().value(0), QByteArray::fromHex("250002"));
}

// Runs the window over a pseudo-terminal, so that lines and replies pass through a serial link
// that can also be pulled and plugged back.
class PlateWindowOverPty : public WiredOverPty {};

TEST_F(PlateWindowOverPty, SelectingAPlateSendsTargetAndCheck) {
    bus.addDevice(101, 4, 2, 2);
    project.setPlates({QStringLiteral("100|4|1|Hall|0|"), QStringLiteral("101|4|2|Stairs|0|"),
                       QStringLiteral("102|4|3|Nobody|0|")});
    CanPlateSetup* window = PlateWindowDriver::open();
    EXPECT_EQ(status(window), QStringLiteral("On-Line. Version 0.1.8"));
    sim.clearReceived();
    PlateWindowDriver::selectLine(window, 1);
    EXPECT_EQ(sim.receivedLines(), (QStringList{"ro:4,0", "ch:2", "tcan", "FB"}));
    EXPECT_TRUE(buttonsEnabled(window));
    PlateWindowDriver::selectLine(window, 2);
    EXPECT_EQ(status(window), QString());
    EXPECT_FALSE(buttonsEnabled(window));
}

// Another device's version reply is no answer of the plate the window addresses: one instead of the
// plate's leaves an absent plate off line, one ahead of the plate's leaves it the plate's own version.
TEST_F(PlateWindowOverPty, AnotherDevicesVersionReplyIsNotThePlatesAnswer) {
    bus.addDevice(101, 4, 2, 2);
    // Gives the first plate a version of its own. Its replies say 0.1.9 and the second plate's say
    // 0.1.8, so the status shows whose reply was used.
    bus.setDeviceVersion(100, QByteArray::fromHex("0200000109"));
    project.setPlates({QStringLiteral("100|4|1|Hall|0|"), QStringLiteral("101|4|2|Stairs|0|"),
                       QStringLiteral("102|4|3|Nobody|0|")});
    CanPlateSetup* window = PlateWindowDriver::open();
    ASSERT_EQ(status(window), QStringLiteral("On-Line. Version 0.1.9"));
    struct Case {
        int line;
        bool instead;
        QString status;
    };
    const Case cases[] = {{2, true, QString()}, {1, false, QStringLiteral("On-Line. Version 0.1.8")}};
    for (const Case& c : cases) {
        bus.answerFromDevice(100, 1, 0, c.instead);
        PlateWindowDriver::selectLine(window, c.line);
        EXPECT_EQ(status(window), c.status) << c.line;
        // The buttons must agree with the status: a foreign reply may not enable them for a plate
        // that is absent.
        EXPECT_EQ(buttonsEnabled(window), !c.status.isEmpty()) << c.line;
    }
    EXPECT_TRUE(clippedTexts(window).isEmpty()) << clippedTexts(window).join(u'\n').toStdString();
}

// The same over the real serial link: the bus falls silent part way into the map, and Cancel in the
// first attempt's wait for "OK" ends the upload at once.
TEST_F(PlateWindowOverPty, CancelWhileTheBusIsSilentEndsTheUploadAtOnce) {
    CanPlateSetup* window = PlateWindowDriver::open();
    ASSERT_TRUE(window->deviceOnline());
    env.messages.clear();
    int tcans = 0;
    SilenceThenCancel cancel(
        sim, [&tcans](const QString& line) { return line == QLatin1String("tcan") && ++tcans == 40; }, 7000);
    PlateWindowDriver::click(window, "cmdUpdate");
    EXPECT_TRUE(cancel.endedWithin(1500));
    // Nothing may follow the Cancel here, since no message had been announced that still needed
    // its line.
    EXPECT_EQ(cancel.linesSincePress(), QStringList());
    EXPECT_EQ(env.messages.texts(), (QStringList{"Cancel Incomplete Upload - Are you sure?", kPartialPlate}));
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(PlateWindowOverPty, AytAfterThePulledCableCameBackFindsThePlateAndUploadRunsWhole) {
    CanPlateSetup* window = PlateWindowDriver::open();
    ASSERT_EQ(status(window), QStringLiteral("On-Line. Version 0.1.8"));
    pullCable();
    // With the cable out the check has to end with the plate off line, not keep the result from
    // before.
    PlateWindowDriver::click(window, "cmdAYT");
    EXPECT_FALSE(window->deviceOnline());
    EXPECT_FALSE(buttonsEnabled(window));

    ASSERT_TRUE(plugCableBack());
    env.messages.clear();
    PlateWindowDriver::click(window, "cmdAYT");
    EXPECT_EQ(status(window), QStringLiteral("On-Line. Version 0.1.8"));
    EXPECT_TRUE(buttonsEnabled(window));
    // Fills the map area with a value the upload does not write, so that any byte it misses stays
    // visible among the zeros.
    bus.setMemory(4, 1, 0, 256, QByteArray(480, '\x55'));
    PlateWindowDriver::click(window, "cmdUpdate");
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(bus.memory(4, 1, 0, 256, 480), QByteArray(480, '\0')) << "the whole map";
    EXPECT_EQ(bus.memory(4, 1, 0, 1008, 16), QByteArray("Hall            "));
}

TEST_F(PlateWindowTest, CaptionsFitAtALargerFont) {
    // Set before the windows are created and kept to the end of the test, so that they are laid
    // out and measured with the larger font.
    const ScopedFontSize font(12);
    CanPlateSetup* plates = PlateWindowDriver::open();
    EXPECT_TRUE(clippedTexts(plates).isEmpty()) << clippedTexts(plates).join(u'\n').toStdString();
    auto* newCan = WindowRegistry::instance<NewCanWindow>();
    newCan->setSetupMailbox(QStringLiteral("2"));
    QTest::mouseClick(newCan->findChild<QCheckBox*>(QStringLiteral("chkAdvanced")), Qt::LeftButton);
    // The texts are measured once the window is really on screen, with the size and layout that
    // the click on the check box led to.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(newCan));
    EXPECT_TRUE(clippedTexts(newCan).isEmpty()) << clippedTexts(newCan).join(u'\n').toStdString();
}

TEST_F(PlateWindowTest, UpgradeOffersTheWiredUpgradeForThePlates) {
    CanPlateSetup* window = PlateWindowDriver::open();
    // Values that the button does not set, so the 2 and 0 found afterwards must come from the
    // click.
    bootloader::upgradeDeviceType = bootloader::upgradeVariant = -1;
    PlateWindowDriver::click(window, "cmdUpgrade");
    auto* firmware = WindowRegistry::byName(QStringLiteral("Bootloader"));
    ASSERT_NE(firmware, nullptr);
    EXPECT_TRUE(firmware->isVisible());
    EXPECT_TRUE(firmware->findChild<QWidget*>(QStringLiteral("chkUpgradeAll"))->isVisible());
    EXPECT_TRUE(firmware->findChild<QWidget*>(QStringLiteral("cmdUpgradeCan"))->isVisible());
    EXPECT_FALSE(firmware->findChild<QWidget*>(QStringLiteral("cmdUpgradeBridge"))->isVisible());
    EXPECT_EQ(bootloader::upgradeDeviceType, 2);
    EXPECT_EQ(bootloader::upgradeVariant, 0);
}

namespace {

// The cable pulled in the middle of a plate's upload, the interface's "OK" to one of its messages lost
// with it, and plugged straight back: the next attempt brings the link back, whose first line (a lone
// carriage return, for a line the interface may hold half) the interface answers. That answer is the
// comeback's, not the bus's: from there on the attempts and the bytes are those of an upload whose link
// never went away. When the bus answers, the message goes again and the map goes in whole; when it falls
// silent at the comeback, the one attempt that hears nothing from it is the last, as on a bus that falls
// silent under a link that stays.
struct ComebackCase {
    const char* name;
    bool busSilentAfterTheComeback;
};

// Found by GoogleTest through the namespace of ComebackCase, so it has to stay in the same one.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const ComebackCase& comeback, std::ostream* out) {
    *out << comeback.name;
}

// Runs one test body for each ComebackCase. The cut comes at write 20: seven writes for identity,
// options and name go first, so it is the 13th of the map, the start of the fourth entry at 256 +
// 60 = 316.
class PlateUploadComeback : public WiredOverPty, public testing::WithParamInterface<ComebackCase> {
  protected:
    // The write message whose "OK" the pull takes with it: one in the middle of the map.
    static constexpr int kCutWrite = 20;
};

TEST_P(PlateUploadComeback, AfterTheComebackTheAttemptsAndBytesAreThoseOfALinkThatStayed) {
    CanPlateSetup* window = PlateWindowDriver::open();
    ASSERT_TRUE(window->deviceOnline());
    // The upload over a link that stays, for what the program sends.
    sim.clearReceived();
    // This first upload supplies the reference: the second one is compared byte for byte with what
    // was sent here.
    PlateWindowDriver::click(window, "cmdUpdate");
    ASSERT_EQ(env.messages.texts(), QStringList());
    const QByteArray unbroken = sim.received();
    QStringList writes;
    for (const QString& line : sim.receivedLines()) {
        if (line.startsWith(QLatin1String("22")))
            writes.append(line);
    }
    // The write picked out below must exist; a shorter upload would make the index run past the
    // end of the list.
    ASSERT_GT(writes.size(), kCutWrite);
    // The two lines of one attempt: the announcement and the message. Counting starts at 1, so
    // write 20 has index 19. Its address makes it unique, so the search finds the right place in
    // the bytes.
    const QByteArray cutAttempt = "tcan\r" + writes[kCutWrite - 1].toLatin1() + '\r';
    const qsizetype cutAt = unbroken.indexOf(cutAttempt);
    ASSERT_GE(cutAt, 0);

    // The reference upload has already written the whole map, so the area is overwritten to show
    // that the second upload really writes it again.
    bus.setMemory(4, 1, 0, 256, QByteArray(480, '\x55'));
    int written = 0;
    // Set when the link is back and cleared by the next line that arrives, so the silence in the
    // second case starts after exactly one answered line.
    bool backAgain = false;
    sim.addCommandHandler([&](const QString& line) -> std::optional<QString> {
        // The count goes on with the repeated message, which is number 21, so the cable is pulled
        // just once.
        if (line.startsWith(QLatin1String("22")) && ++written == kCutWrite) {
            sim.setFault(sim::Fault::Silence, 0, 1, line);
            // Put off until the simulator has finished with the current line, because the link
            // cannot be pulled away from under the handler that is still working on it.
            QTimer::singleShot(0, [&] {
                pullCable();
                EXPECT_TRUE(plugCableBack());
                // Cleared after the cable is back, so the record starts with the comeback itself
                // and can be compared from its first byte.
                sim.clearReceived();
                backAgain = true;
            });
        } else if (std::exchange(backAgain, false) && GetParam().busSilentAfterTheComeback) {
            // Once the comeback's line is answered.
            QTimer::singleShot(0, [&] { sim.setFault(sim::Fault::Silence, 0, -1); });
        }
        return std::nullopt;
    });
    env.messages.clear();
    PlateWindowDriver::click(window, "cmdUpdate");
    // The comeback gives the interface the plate's address again, as the upload had it.
    const QByteArray comeback = "\rro:4,0\rch:1\r";
    if (GetParam().busSilentAfterTheComeback) {
        // Exactly one repetition of the interrupted message, and nothing after it.
        EXPECT_EQ(sim.received(), comeback + cutAttempt) << "one attempt";
        EXPECT_EQ(env.messages.texts(), (QStringList{"Error uploading.", kPartialPlate}));
    } else {
        // The interrupted attempt goes out again in full, and from there on each byte matches the
        // reference upload to its end.
        EXPECT_EQ(sim.received(), comeback + unbroken.mid(cutAt));
        EXPECT_EQ(env.messages.texts(), QStringList());
        EXPECT_EQ(bus.memory(4, 1, 0, 256, 480), QByteArray(480, '\0')) << "the whole map";
    }
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(clippedTexts(window).isEmpty()) << clippedTexts(window).join(u'\n').toStdString();
}

// The generator names the tests after their case, so the names may hold only letters, digits and
// underscores and must differ from each other.
INSTANTIATE_TEST_SUITE_P(, PlateUploadComeback,
                         testing::Values(ComebackCase{"BusAnswers", false},
                                         ComebackCase{"BusFallsSilent", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
