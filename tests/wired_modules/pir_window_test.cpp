// The PIR window against the simulated bus: the auto-off time in the record, the upload and the reads,
// the live status and its periodic reads, and the PIR entries' editor and templates.
#include "common/program_state.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "database/database_test_support.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/module_upload.h"
#include "link/uploading_dialog.h"
#include "link/wired_usage.h"
#include "new_can_window.h"
#include "pir_status_widgets.h"
#include "support/clipped_text.h"
#include "support/recording_file_dialogs.h"
#include "support/user_gestures.h"
#include "wired_fixture.h"
#include "wired_modules_registration.h"
#include "wired_pir_window.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace kestal;
using namespace kestal::test;

namespace {

// The address of the one simulated device. The rows written below spell the same numbers out as
// "200|5|100", so a change here must be made there too, or the window talks to a device that is
// not on the bus.
constexpr int kUid = 200;
constexpr int kRoom = 5;
constexpr int kDevice = 100;

// Finds a child by object name and type. A missing one is reported by name but the test is not
// stopped, and the null result goes to the caller, so the first failure printed is the one to
// read.
template <class W = QWidget>
W* control(QWidget* window, const char* name) {
    W* found = window->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QString text(QWidget* window, const char* name) {
    return control<QLineEdit>(window, name)->text();
}

void click(QWidget* window, const char* name) {
    auto* button = control<QAbstractButton>(window, name);
    // A click on a hidden or disabled button would do nothing and the test would then fail
    // somewhere else. The assertion ends only this helper, not the test that called it.
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
    processPendingEvents();
}

// Types into a box and leaves it for the next control, as a user does.
void typeAndLeave(QWidget* window, const char* name, const QString& typed, const char* next) {
    auto* box = control<QLineEdit>(window, name);
    // The box must hold the focus first, otherwise moving on to the next control gives it no
    // focus-out and its leaving code does not run. Selecting all makes the typed text replace the
    // old value instead of being added to it.
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    QTest::keyClicks(box, typed);
    control(window, next)->setFocus(Qt::TabFocusReason);
    processPendingEvents();
}

// The address a memory write message writes to, -1 for another message.
int writeAddress(const QByteArray& message) {
    // A write is 0x22, the address in two bytes and at least one byte of data, hence the minimum
    // of four.
    if (message.size() < 4 || uint8_t(message[0]) != 0x22)
        return -1;
    // The low byte comes first: 22 00 01 gives 256. The casts matter because char may be signed:
    // the F0 in address 1008 (F0 03) would otherwise turn negative and spoil the sum.
    return uint8_t(message[1]) | uint8_t(message[2]) << 8;
}

// Compares the whole message, so neither a memory write nor a read with other parameters is
// counted as a status request.
bool isStatusRequest(const QByteArray& message) {
    return message == QByteArray::fromHex("240000000206");
}

// Six distinct entries.
QString sampleMap() {
    // Each entry is one byte repeated 20 times, 40 hex digits: A0 for the first up to A5 for the
    // last. The map is 240 digits or 120 bytes, and an entry put in the wrong place shows at once.
    QString map;
    for (int entry = 0; entry < 6; ++entry)
        map += QStringLiteral("%1").arg(entry + 0xA0, 2, 16).toUpper().repeated(20);
    return map;
}

}  // namespace

class PirWindowTest : public WiredFixture {
  protected:
    // The window types are registered before a test opens one. The device is added with type 10,
    // the number that returns in the poll message and in the commissioning mailbox. The row's 3725
    // seconds are 1 hour, 2 minutes and 5 seconds. The blank before the number belongs to the
    // stored form, and the tests compare it.
    PirWindowTest() {
        registerWiredModuleWindows();
        bus.addDevice(200, kRoom, kDevice, 10);
        setPirs({QStringLiteral("200|5|100|Hall PIR|0| 3725|") + sampleMap()});
    }
    // Empties the hook after each test, so that one set for this test's window is not called
    // during a later test.
    ~PirWindowTest() override { linkHooks().untickWiredPirAutoUpdate = {}; }

    // Replaces the rows of canPIR: each "uid|room|device|name|options|autoOffTime|map".
    void setPirs(const QStringList& rows) const {
        // The delete goes first, so the table holds exactly the rows given and the tests can read
        // "the" row without a condition.
        QString script = QStringLiteral("DELETE FROM canPIR;\n");
        for (const QString& row : rows) {
            // Each row needs all seven fields, and none may contain the separator. The values go
            // into the script as they are, so a single quote in one would end its SQL text early.
            const QStringList f = row.split(QLatin1Char('|'));
            // The time has no quotes in the pattern: the word NULL must reach SQLite bare to store
            // a real NULL, and any other value gets its quotes here. All values are filled in by
            // one arg call, so a percent sign in one is not taken for a placeholder.
            script +=
                QStringLiteral(
                    "INSERT INTO canPIR (UniqudId, RoomNumber, DeviceNumber, RoomName, Options, "
                    "autoOffTime, MapData) VALUES ('%1','%2','%3','%4','%5',%6,'%7');\n")
                    .arg(f[0], f[1], f[2], f[3], f[4],
                         f[5] == QStringLiteral("NULL") ? f[5] : QLatin1Char('\'') + f[5] + QLatin1Char('\''),
                         f[6]);
        }
        runSqliteScript(project.database(), script);
    }

    WiredPirWindow* open() { return openWiredWindow<WiredPirWindow>(); }

    // Hours, minutes, seconds, in that order: box 2 holds the hours and box 0 the seconds, so 3725
    // reads as 1, 2, 5.
    QStringList autoOffBoxes(QWidget* window) {
        return {text(window, "txtAutoOff_2"), text(window, "txtAutoOff_1"), text(window, "txtAutoOff_0")};
    }
    // The text as stored, with its leading blank. It is the first row's value, or an empty string
    // when the table has no rows.
    QString storedAutoOff() const {
        return project.rows(QStringLiteral("SELECT autoOffTime FROM canPIR")).value(0);
    }
    // Counts since the last clearMessages, so a test clears the bus before the step it wants to
    // measure.
    int statusRequests() const {
        return int(std::count_if(bus.messages().begin(), bus.messages().end(), isStatusRequest));
    }
};

// The second row has no time and a map of 512 digits, longer than the 240 that six entries take.
TEST_F(PirWindowTest, ShowsTheSensorWithItsAutoOffTimeAndNoPlateRules) {
    setPirs({QStringLiteral("200|5|100|Hall PIR|0| 3725|") + sampleMap(),
             QStringLiteral("3000|7|100|New|0|NULL|") + QString(512, QLatin1Char('F'))});
    WiredPirWindow* window = open();
    EXPECT_EQ(window->objectName(), QStringLiteral("frmWiredPIR"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Wired PIR"));
    EXPECT_EQ(control<QLabel>(window, "txtStatus")->text(), QStringLiteral("On-Line. Version 0.1.8"));
    EXPECT_EQ(autoOffBoxes(window), (QStringList{"1", "2", "5"}));
    EXPECT_EQ(control<QLineEdit>(window, "txtAutoOff_2")->toolTip(),
              QStringLiteral("Turn Off time in hours"));
    EXPECT_FALSE(control<QCheckBox>(window, "chkProgEnable")->isVisible());
    EXPECT_FALSE(control<QPushButton>(window, "cmdRefresh")->isVisible());
    EXPECT_EQ(control<QListWidget>(window, "lstMap")->count(), 6);
    EXPECT_TRUE(gUidInUse[200]);

    // A commissioned row: no auto-off time, a UID the plate would replace; the boxes have no rules.
    control<QListWidget>(window, "lstPlates")->setCurrentRow(1);
    processPendingEvents();
    // A NULL time is shown as three zeros. The query further down checks that these zeros were not
    // saved over the NULL.
    EXPECT_EQ(autoOffBoxes(window), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(text(window, "txtUid"), QStringLiteral("3000"));
    // The room box is emptied in code and must stay empty: no rule puts a value back.
    control<QLineEdit>(window, "txtRoom")->clear();
    processPendingEvents();
    EXPECT_EQ(text(window, "txtRoom"), QString());
    // ifnull turns a NULL into the text NULL, which tells a column left alone from one that was
    // given 0 or an empty string.
    EXPECT_EQ(project.rows(
                  QStringLiteral("SELECT ifnull(autoOffTime, 'NULL') FROM canPIR WHERE UniqudId = '3000'")),
              QStringList{"NULL"})
        << "showing a record writes nothing";
    EXPECT_TRUE(clippedTexts(window).isEmpty()) << clippedTexts(window).join(u'\n').toStdString();
}

// The stored map is only 20 digits, half an entry, so the upload has to fill up the rest before it
// can write all six entries.
TEST_F(PirWindowTest, UploadWritesTheAutoOffTimeAndSixEntries) {
    setPirs({QStringLiteral("200|5|100|Hall PIR|3| 3725|") + sampleMap().left(20)});
    WiredPirWindow* window = open();
    bus.clearMessages();
    auto* progress = WindowRegistry::instance<UploadingDialog>();
    QList<int> maxima;
    // The click below returns only when the upload is over, so the progress window has to be
    // looked at from inside, each time the simulator transmits. Each different maximum is noted
    // once.
    QObject::connect(&sim, &sim::SimInstallation::transmit, &sim, [&] {
        if (progress->isVisible() && !maxima.contains(progress->progressBar()->maximum()))
            maxima.append(progress->progressBar()->maximum());
    });
    click(window, "cmdUpdate");
    EXPECT_TRUE(env.messages.shown().isEmpty()) << env.messages.texts().join(u'\n').toStdString();
    // Collects the addresses in the order sent, as text, so a mismatch prints both lists in full.
    QStringList writes;
    for (const QByteArray& message : bus.messages())
        if (writeAddress(message) >= 0)
            writes.append(QString::number(writeAddress(message)));
    // The settings are written first, then the map. The order is part of the check, as the two
    // lists are compared element by element.
    QStringList expected{"1", "3", "6", "11", "1008", "1013", "1018", "1023"};
    // Each 20-byte entry goes out as four writes 5 bytes apart, starting at 256. The second entry
    // starts at 276, and the last write goes to 256 + 100 + 15 = 371.
    for (int entry = 0; entry < 6; ++entry)
        for (int part = 0; part < 4; ++part)
            expected.append(QString::number(256 + 20 * entry + 5 * part));
    EXPECT_EQ(writes, expected);
    // The bar counts map bytes, six entries of 20, and its maximum does not change on the way.
    EXPECT_EQ(maxima, QList<int>{120});
    EXPECT_EQ(progress->progressBar()->value(), 120);
    // 3725 is 0E8D in hex and is stored with the low byte first.
    EXPECT_EQ(bus.memory(kRoom, kDevice, 0, 11, 2), QByteArray::fromHex("8D0E"));  // 3725
    // The options column, 3 in this row, is the byte at address 6.
    EXPECT_EQ(bus.memory(kRoom, kDevice, 0, 6, 1), QByteArray::fromHex("03"));
    // The 20 stored digits are followed by 220 F digits to make 240. The padded map must be both
    // in the device and back in the row, so the two agree after an upload.
    const QString padded = sampleMap().left(20) + QString(220, QLatin1Char('F'));
    EXPECT_EQ(bus.memory(kRoom, kDevice, 0, 256, 120), QByteArray::fromHex(padded.toLatin1()));
    EXPECT_EQ(project.rows(QStringLiteral("SELECT MapData FROM canPIR")), QStringList{padded});
    EXPECT_TRUE(window->isEnabled());

    // A row without a time uploads 0; the boxes, not the stored total, are what goes out.
    control<QLineEdit>(window, "txtAutoOffVal")->setText(QString());
    // The empty total leaves hours and minutes at 0, so only the seconds count, and 7.5 is rounded
    // to 8, sent as 08 00. The text is set without leaving the box, so nothing has brought the
    // total up to date before the upload.
    control<QLineEdit>(window, "txtAutoOff_0")->setText(QStringLiteral("7.5"));
    click(window, "cmdUpdate");
    EXPECT_EQ(bus.memory(kRoom, kDevice, 0, 11, 2), QByteArray::fromHex("0800"));
}

// 65535 seconds are 18:12:15, and 18 hours is over the limit of 17. 64799 seconds are 17:59:59,
// the longest time that all three boxes accept. A null message marks the case that must go
// through.
TEST_F(PirWindowTest, UploadRefusesWhatTheBoxesRefuse) {
    struct Case {
        const char* stored;
        const char* message;
        const char* focused;
    } cases[] = {{" 65535", "Number must be between 0 and 17.", "txtAutoOff_2"},
                 {" 64799", nullptr, nullptr}};
    for (const Case& c : cases) {
        setPirs(
            {QStringLiteral("200|5|100|Hall PIR|0|") + QString::fromLatin1(c.stored) + u'|' + sampleMap()});
        WiredPirWindow* window = open();
        // The table was just rewritten, so the list is read again before uploading. Clearing the
        // bus and the messages after that leaves only what the click causes.
        window->updatePIRList();
        bus.clearMessages();
        env.messages.clear();
        click(window, "cmdUpdate");
        const bool wrote = std::any_of(bus.messages().begin(), bus.messages().end(),
                                       [](const QByteArray& m) { return writeAddress(m) >= 0; });
        if (!c.message) {
            EXPECT_TRUE(wrote);
            // 64799 is FD1F in hex, low byte first.
            EXPECT_EQ(bus.memory(kRoom, kDevice, 0, 11, 2), QByteArray::fromHex("1FFD"));
            continue;
        }
        // A refusal comes before the first write, so the device is not left with half an upload.
        EXPECT_FALSE(wrote) << c.stored;
        // Stops here on a wrong count, since the lines below index the first message.
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_EQ(env.messages.shown()[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Input Error"));
        EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
        // The focus goes to the box at fault, so the user can correct it directly.
        EXPECT_EQ(QApplication::focusWidget(), control(window, c.focused));
    }
}

// Leaving a box first adds up the three boxes, saves the total and shows it again split into
// hours, minutes and seconds. Only then is the typed number checked, so a refused value has
// already been stored.
TEST_F(PirWindowTest, LeavingABoxRewritesTheTotalBeforeRefusing) {
    WiredPirWindow* window = open();
    // A total of 0 sets all three boxes to 0, so the 75 minutes typed next are the whole time:
    // 4500 seconds, shown as 1:15:00.
    control<QLineEdit>(window, "txtAutoOffVal")->setText(QStringLiteral("0"));
    QStringList boxesWhenRefused;
    // Reads the boxes at the moment the message appears. Reading them after the call could not
    // show whether the rewrite came before or after the refusal.
    env.messages.onShow = [&](const MessageRequest&) { boxesWhenRefused = autoOffBoxes(window); };
    typeAndLeave(window, "txtAutoOff_1", QStringLiteral("75"), "txtAutoOff_0");
    EXPECT_EQ(env.messages.texts(), QStringList{"Number must be between 0 and 59."});
    EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Input Error"));
    EXPECT_EQ(boxesWhenRefused, (QStringList{"1", "15", "0"}));
    EXPECT_EQ(text(window, "txtAutoOffVal"), QStringLiteral(" 4500"));
    EXPECT_EQ(storedAutoOff(), QStringLiteral(" 4500"));
    // The focus returns to the refused box only through the event queue, so the events are run
    // once more before it is checked.
    processPendingEvents();
    EXPECT_EQ(QApplication::focusWidget(), control(window, "txtAutoOff_1"));

    env.messages.clear();
    typeAndLeave(window, "txtAutoOff_2", QStringLiteral("18"), "txtAutoOff_1");
    EXPECT_EQ(env.messages.texts(), QStringList{"Number must be between 0 and 17."});
    // 18 hours and 15 minutes are 65700 s, which the boxes show limited to 65535.
    EXPECT_EQ(storedAutoOff(), QStringLiteral(" 65700"));
    // The boxes show 65535 as 18:12:15 while the row keeps 65700: the limit applies to the
    // display, not to what is stored.
    EXPECT_EQ(autoOffBoxes(window), (QStringList{"18", "12", "15"}));
    env.messages.clear();
    // The hours come first, which brings the total under the limit. With 59 minutes and 59 seconds
    // it reaches 17:59:59, or 64799, and none of the three steps is refused.
    typeAndLeave(window, "txtAutoOff_2", QStringLiteral("17"), "txtAutoOff_1");
    typeAndLeave(window, "txtAutoOff_1", QStringLiteral("59"), "txtAutoOff_0");
    typeAndLeave(window, "txtAutoOff_0", QStringLiteral("59"), "txtAutoOff_2");
    EXPECT_TRUE(env.messages.shown().isEmpty()) << env.messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(storedAutoOff(), QStringLiteral(" 64799"));
}

TEST_F(PirWindowTest, DownloadAndVerifyUseTheAutoOffTimeAndTheMap) {
    // The device gets a time and a map that both differ from the row, so a value that was not
    // taken over can be seen. FFFF is 65535 seconds, 18:12:15 in the boxes.
    bus.setMemory(kRoom, kDevice, 0, 11, QByteArray::fromHex("FFFF"));
    bus.setMemory(kRoom, kDevice, 0, 256, QByteArray(120, '\x3C'));
    WiredPirWindow* window = open();
    // Cancel at the question must leave both the map and the time as they were.
    env.messages.answers = {MessageAnswer::Cancel};
    click(window, "cmdDownload");
    EXPECT_EQ(env.messages.texts(), QStringList{"Overwrite the existing?"});
    EXPECT_EQ(text(window, "txtMapData"), sampleMap());
    EXPECT_EQ(autoOffBoxes(window), (QStringList{"1", "2", "5"}));

    env.messages.clear();
    // No answer is queued this time, and the download goes ahead with the reply the message double
    // gives by itself.
    click(window, "cmdDownload");
    // Builds the digits 3C 120 times: each pair of the 240 C digits is replaced, which matches the
    // bytes put in the device.
    const QString map = QString(240, QLatin1Char('C')).replace(QStringLiteral("CC"), QStringLiteral("3C"));
    EXPECT_EQ(text(window, "txtMapData"), map);
    EXPECT_EQ(autoOffBoxes(window), (QStringList{"18", "12", "15"}));
    // Both values are saved to the row by the download itself, the time again with its leading
    // blank.
    EXPECT_EQ(project.rows(QStringLiteral("SELECT autoOffTime || '|' || MapData FROM canPIR")),
              QStringList{QStringLiteral(" 65535|") + map});

    env.messages.clear();
    click(window, "cmdVerify");
    EXPECT_EQ(env.messages.texts(), QStringList{"Verifiy Passed"});
    // Only the time differs.
    control<QLineEdit>(window, "txtAutoOff_0")->setText(QStringLiteral("16"));
    env.messages.clear();
    click(window, "cmdVerify");
    EXPECT_EQ(env.messages.texts(), QStringList{"Verifiy Failed"});
    EXPECT_EQ(env.messages.shown().value(0).icon, MessageIcon::Exclamation);

    // A failed read of the time changes nothing.
    sim.setFault(sim::Fault::Silence, 0, 1, QStringLiteral("24"));
    env.messages.clear();
    click(window, "cmdDownload");
    // Two messages: the link reports the missing reply, then the window reports that its read
    // failed.
    EXPECT_EQ(env.messages.texts(), (QStringList{"Error communicating with the device (2).",
                                                 "Error reading data from the device."}));
    // 16 is the value typed above for the verify. A finished download would have set it back to
    // 15.
    EXPECT_EQ(text(window, "txtAutoOff_0"), QStringLiteral("16"));
}

// Runs three status replies through the same window, in an order that matters: the last one
// expects the slider to stay as the second left it.
TEST_F(PirWindowTest, LiveStatusShowsLampCountdownAndLight) {
    WiredPirWindow* window = open();
    auto* lamp = control<PirLamp>(window, "PIRLED");
    auto* light = control<PirLightSlider>(window, "sldrLight");
    auto* label = control<QLabel>(window, "lblTimeOut");
    EXPECT_EQ(label->text(), QString());
    const int entryLevel = light->value();
    // In the first row 4B is 75 seconds, shown as 01:15. In the second 0E10 is 3600 seconds, shown
    // as 01:00:00, and in the third that time is 0 and reads Inactive. Where the light is taken
    // over, start and length add up to the slider's 1023: 1023 + 0 and 503 + 520.
    struct Case {
        const char* bytes;
        QColor lamp;
        const char* label;
        int start, length;
    } cases[] = {
        {"01FFFF00004B", QColor(0, 255, 0), "Exit Delay: 01:15", 1023, 0},
        {"000E1040FF00", QColor(224, 224, 224), "Auto Off: 01:00:00", 503, 520},
        {"000000800000", QColor(224, 224, 224), "Auto Off: Inactive", 503, 520},  // beyond: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        bus.setLiveStatus(kUid, QByteArray::fromHex(c.bytes));
        sim.clearReceived();
        click(window, "cmdStatus");
        // One click is one exchange: the command line and a single request, with no repeat.
        EXPECT_EQ(sim.receivedLines(), (QStringList{"tcan", "240000000206"}));
        EXPECT_EQ(lamp->colour(), c.lamp);
        EXPECT_EQ(label->text(), QString::fromLatin1(c.label));
        EXPECT_EQ(light->selectionStart(), c.start);
        EXPECT_EQ(light->selectionLength(), c.length);
    }
    EXPECT_EQ(light->value(), entryLevel) << "the entry's own level is not touched";

    // A failed read keeps what was shown.
    sim.setFault(sim::Fault::Silence, 0, 1, QStringLiteral("24"));
    // This reply would light the lamp and change the label if it were read, so unchanged controls
    // prove that the failed read was dropped.
    bus.setLiveStatus(kUid, QByteArray::fromHex("010000000005"));
    click(window, "cmdStatus");
    EXPECT_EQ(label->text(), QStringLiteral("Auto Off: Inactive"));
    EXPECT_EQ(light->selectionLength(), 520);
    // A picture for a person to look at. The result of save is not checked, so a missing folder
    // does not fail the test.
    window->grab().save(QStringLiteral("/tmp/pir_window.png"));
    EXPECT_TRUE(clippedTexts(window).isEmpty()) << clippedTexts(window).join(u'\n').toStdString();
}

TEST_F(PirWindowTest, AutoUpdateRepeatsOnTheClockUntilTheBoxLosesTheFocusOrAReadFails) {
    WiredPirWindow* window = open();
    bus.setLiveStatus(kUid, QByteArray::fromHex("000000000000"));
    auto* refresh = control<QCheckBox>(window, "chkRefresh");
    bus.clearMessages();
    // A real click, because it also gives the box the focus. The reads last only while it keeps
    // it, and setChecked would not move the focus.
    QTest::mouseClick(refresh, Qt::LeftButton);
    ASSERT_TRUE(refresh->isChecked());
    ASSERT_EQ(QApplication::focusWidget(), refresh);
    // Ticking the box reads nothing at once: the first request comes after a full 500 ms. One
    // millisecond less and then one more pin the interval down.
    env.clock.advance(499);
    EXPECT_EQ(statusRequests(), 0);
    env.clock.advance(1);
    EXPECT_EQ(statusRequests(), 1);
    env.clock.advance(500);
    EXPECT_EQ(statusRequests(), 2);

    // Another control takes the focus: the box is cleared and the reads stop.
    control(window, "txtAutoOff_0")->setFocus(Qt::MouseFocusReason);
    processPendingEvents();
    EXPECT_FALSE(refresh->isChecked());
    // Four intervals pass with no further request, so the timer is really off and not just the
    // tick mark.
    env.clock.advance(2000);
    EXPECT_EQ(statusRequests(), 2);

    // A read without a data reply clears it too.
    QTest::mouseClick(refresh, Qt::LeftButton);
    ASSERT_TRUE(refresh->isChecked());
    // One silent reply is enough: the reads do not go on against a device that does not answer.
    sim.setFault(sim::Fault::Silence, 0, 1, QStringLiteral("24"));
    env.clock.advance(500);
    EXPECT_FALSE(refresh->isChecked());
    EXPECT_EQ(env.messages.texts().value(0), QStringLiteral("Error communicating with the device (2)."));
}

// Another window's module upload (the profile editor's, the room editor's Refresh Room) writes its
// address and data lines while the ticks fall due: no status read goes between them.
TEST_F(PirWindowTest, AutoUpdateSkipsTicksWhileAnotherWindowsUploadRuns) {
    WiredPirWindow* window = open();
    auto* refresh = control<QCheckBox>(window, "chkRefresh");
    // Set in code, without the focus, as the test is about the ticks and not about the box being
    // left.
    refresh->setChecked(true);
    bus.clearMessages();
    {
        ModuleUpload upload({}, u"the dimming profile", QStringLiteral("Calculating Data"), 64);
        ASSERT_TRUE(upload.started());
        // Three ticks fall due while the upload is open, and each is dropped.
        env.clock.advance(1600);
        processPendingEvents();
        EXPECT_EQ(statusRequests(), 0);
        upload.end();
    }
    // The next tick after the end reads again by itself. A dropped tick is not a failed read, so
    // the box stays ticked.
    env.clock.advance(500);
    processPendingEvents();
    EXPECT_GT(statusRequests(), 0);
    EXPECT_TRUE(refresh->isChecked());
}

// Moves the clock from inside the transfers, at moments when the link itself is idle. A check for
// a running exchange alone would let a status read in between the steps.
TEST_F(PirWindowTest, AutoUpdateSkipsTicksWhileATransferRuns) {
    WiredPirWindow* window = open();
    auto* refresh = control<QCheckBox>(window, "chkRefresh");
    refresh->setChecked(true);
    bus.clearMessages();
    // Ticks fall due between the steps of an upload and while a download asks its question: no exchange
    // runs at those moments, but the transfer does.
    int jumps = 0;
    auto* progress = WindowRegistry::instance<UploadingDialog>();
    // The caption changes in the middle of the upload, which gives the test a point to step in.
    // 600 ms is more than the interval, so a tick falls due there.
    QObject::connect(progress, &QWidget::windowTitleChanged, progress, [&](const QString& caption) {
        if (caption == QStringLiteral("Checking Map Data..")) {
            ++jumps;
            env.clock.advance(600);
        }
    });
    env.messages.onShow = [&](const MessageRequest&) {
        ++jumps;
        env.clock.advance(600);
    };
    click(window, "cmdUpdate");
    EXPECT_EQ(statusRequests(), 0);
    // The whole map arrived, so the ticks did not disturb the upload either.
    EXPECT_EQ(bus.memory(kRoom, kDevice, 0, 256, 120), QByteArray::fromHex(sampleMap().toLatin1()));
    env.messages.answers = {MessageAnswer::Ok};
    click(window, "cmdDownload");
    // One jump in the upload and one at the download's question. Without this count the test would
    // pass even if neither moment came, for instance after a change of the caption.
    EXPECT_EQ(jumps, 2);
    EXPECT_EQ(statusRequests(), 0);
    EXPECT_EQ(env.messages.texts(), QStringList{"Overwrite the existing?"});

    // Afterwards the ticks read again.
    env.messages.onShow = {};
    env.clock.advance(500);
    processPendingEvents();
    EXPECT_GT(statusRequests(), 0);
    EXPECT_TRUE(refresh->isChecked());
}

namespace {

// Qt emits activated only when a user picks an item, not for setCurrentIndex, so the signal is
// sent by hand to run the code behind a choice.
void choose(QWidget* window, const char* name, int index) {
    auto* combo = control<QComboBox>(window, name);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Rows count from 0, while the list's own text counts from 1: row 1 is the entry shown as 2.
void selectEntry(QWidget* window, int k) {
    control<QListWidget>(window, "lstMap")->setCurrentRow(k);
    processPendingEvents();
}

// Sets the text without focus or key events, so whatever a box does on being left does not run
// here, and Save has to do the checking.
void setText(QWidget* window, const char* name, const QString& value) {
    auto* box = control<QLineEdit>(window, name);
    box->setText(value);
}

}  // namespace

TEST_F(PirWindowTest, TheEditorSavesAnEntryOnlyOnSaveAndRefusesWhatItCannotHold) {
    // An all-zero map, so every digit that is not 0 after Save comes from a control set in this
    // test.
    setPirs({QStringLiteral("200|5|100|Hall PIR|0| 3725|") + QString(240, QLatin1Char('0'))});
    WiredPirWindow* window = open();
    selectEntry(window, 1);
    EXPECT_TRUE(control<QRadioButton>(window, "optSource_0")->isChecked());
    EXPECT_FALSE(control<QLineEdit>(window, "txtAutoOffset")->isEnabled());
    // The offset belongs to the second source only: choosing it enables the offset box and
    // disables the reset box.
    click(window, "optSource_1");
    EXPECT_TRUE(control<QLineEdit>(window, "txtAutoOffset")->isEnabled());
    EXPECT_FALSE(control<QCheckBox>(window, "chkResetTO")->isEnabled());
    setText(window, "txtAutoOffset", QStringLiteral("200"));
    control<QCheckBox>(window, "chkEnabled")->setChecked(true);
    setText(window, "txtRemRoom", QStringLiteral("12"));
    choose(window, "comboChannel", 3);
    choose(window, "comboAction", 1);  // Set Scene
    choose(window, "comboSubAction", 2);
    control<PirLightSlider>(window, "sldrLight")->setValue(767);
    const QString untouched = QString(240, QLatin1Char('0'));
    EXPECT_EQ(text(window, "txtMapData"), untouched) << "no control re-encodes";
    click(window, "btnSave");
    // The second entry's 40 digits. C800 is the offset 200 with the low byte first, 0100 is 256,
    // the slider's 767 counted down from 1023, and 0C is room 12. The 02 after it is the channel,
    // 31 the action and the later 02 the scene.
    const QString entry =
        QStringLiteral("90C800000000000100") + QStringLiteral("580C02310002000000000000").left(22);
    // Entry k starts at digit 40 * k, so the second is digits 40 to 79. SQLite's substr counts
    // from 1, hence 41 in the query.
    EXPECT_EQ(text(window, "txtMapData").mid(40, 40), entry);
    EXPECT_EQ(project.rows(QStringLiteral("SELECT substr(MapData, 41, 40) FROM canPIR")), QStringList{entry});
    EXPECT_EQ(control<QListWidget>(window, "lstMap")->item(1)->text(),
              QStringLiteral(" 2 -  r: 12 ch: 2  Scene  2 @ Auto Off -200s"));

    // Values the entry cannot hold are refused, not cut.
    struct Case {
        const char* offset;
        const char* room;
        const char* message;
        const char* title;
    } cases[] = {{"70000", "12", "Number must be between 0 and 65535.", "Input Error"},
                 {"-3", "12", "Number must be between 0 and 65535.", "Input Error"},
                 {"20", "1024", "Room number out of range", "Trouble"}};
    // Each row has one bad value: the offset in the first two, the room in the third, where 20 is
    // a valid offset. The entry saved above must survive all three.
    for (const Case& c : cases) {
        setText(window, "txtAutoOffset", QString::fromLatin1(c.offset));
        setText(window, "txtRemRoom", QString::fromLatin1(c.room));
        env.messages.clear();
        click(window, "btnSave");
        EXPECT_EQ(env.messages.texts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(env.messages.shown().value(0).title, QString::fromLatin1(c.title));
        EXPECT_EQ(text(window, "txtMapData").mid(40, 40), entry);
    }

    // The action is stored by its code: without the audio action "Custom String" is fifth in the list.
    setText(window, "txtAutoOffset", QStringLiteral("0"));
    setText(window, "txtRemRoom", QStringLiteral("12"));
    // Checks that the position still holds this action before choosing it, since the list is
    // shorter or longer depending on the audio setting.
    ASSERT_EQ(control<QComboBox>(window, "comboAction")->itemText(5), QStringLiteral("Custom String"));
    choose(window, "comboAction", 5);
    click(window, "btnSave");
    // The action's code is at digit 24 of the entry. Set Scene stored 31 there and this action
    // stores 2D, not its position 5.
    EXPECT_EQ(text(window, "txtMapData").mid(40 + 24, 2), QStringLiteral("2D"));
}

// An offset typed with text after its number, as a fraction or emptied is no offset the entry holds:
// Save refuses it with the offset's range, and neither the map shown nor the stored row changes, never
// taking the number in front of the text or 0 for an empty box.
TEST_F(PirWindowTest, AnOffsetThatIsNoWholeNumberIsRefusedAndNothingIsSaved) {
    WiredPirWindow* window = open();
    EXPECT_TRUE(clippedTexts(window).isEmpty()) << clippedTexts(window).join(u'\n').toStdString();
    selectEntry(window, 1);
    // The offset box is enabled only with this source chosen, and nothing could be typed into it
    // otherwise.
    clickControl(control<QRadioButton>(window, "optSource_1"));
    auto* offset = control<QLineEdit>(window, "txtAutoOffset");
    ASSERT_TRUE(offset->isEnabled());
    // The map as shown and as stored, taken before the first attempt. Every refused text is
    // compared with these same two.
    const QString shownMap = text(window, "txtMapData");
    const QStringList storedMap = project.rows(QStringLiteral("SELECT MapData FROM canPIR"));
    // Each text would pass a looser reading: 200 before the letters, 12 before the point, 0 for
    // nothing, 32 for the hex form and 1 before the blank.
    for (const char* typed : {"200abc", "12.5", "", "0x20", "1 2"}) {
        SCOPED_TRACE(std::string("\"") + typed + "\"");
        retypeBox(offset, QString::fromLatin1(typed));
        env.messages.clear();
        clickControl(control<QPushButton>(window, "btnSave"));
        EXPECT_EQ(env.messages.texts(), QStringList{QStringLiteral("Number must be between 0 and 65535.")});
        EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Input Error"));
        // The typed text stays in the box, so the user can correct it instead of typing it again.
        EXPECT_EQ(offset->text(), QString::fromLatin1(typed));
        EXPECT_EQ(text(window, "txtMapData"), shownMap);
        EXPECT_EQ(project.rows(QStringLiteral("SELECT MapData FROM canPIR")), storedMap);
    }
    // The same offset as one whole number, blanks around it, is saved.
    retypeBox(offset, QStringLiteral(" 200 "));
    env.messages.clear();
    clickControl(control<QPushButton>(window, "btnSave"));
    EXPECT_EQ(env.messages.texts(), QStringList());
    // Digit 42 is the third digit of the second entry, where the offset starts. 200 is C8 in hex,
    // low byte first.
    EXPECT_EQ(text(window, "txtMapData").mid(42, 4), QStringLiteral("C800"));
}

TEST_F(PirWindowTest, TheOffsetWarningAndTheRoomControlsStandAlone) {
    WiredPirWindow* window = open();
    setText(window, "txtAutoOffVal", QStringLiteral(" 30"));
    selectEntry(window, 0);
    click(window, "optSource_1");
    auto* warning = control<QLabel>(window, "lblAutoOffWarning");
    // With a total of 30 seconds the warning shows from an offset of 30 upwards, so an offset
    // equal to the total counts, and 29 does not. The label follows each change of the text,
    // without Save or leaving the box.
    for (const auto& [offset, shown] : {std::pair{"30", true}, {"0", false}, {"29", false}, {"31", true}}) {
        setText(window, "txtAutoOffset", QString::fromLatin1(offset));
        EXPECT_EQ(warning->isVisible(), shown) << offset;
    }
    // Ticking the local room hides nothing and warns of nothing.
    click(window, "chkUseLocalRm");
    click(window, "chkUsePrev");
    EXPECT_TRUE(control<QLineEdit>(window, "txtRemRoom")->isVisible());
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(window->findChild<QComboBox*>(QStringLiteral("cmboRemRoom")), nullptr);
    EXPECT_FALSE(control<QCheckBox>(window, "chkNoPrev")->isVisible());
}

TEST_F(PirWindowTest, TheAudioActionHasNoFinder) {
    // The setting is read while the window is being built, so it is switched on only for the
    // opening. It is put back before the checks, so that a failing one cannot leave it on for
    // later tests.
    gAudioControlEnabled = true;
    WiredPirWindow* window = open();
    gAudioControlEnabled = false;
    selectEntry(window, 0);
    // With the audio action in the list it takes position 5, which is Custom String's place
    // without it.
    choose(window, "comboAction", 5);
    EXPECT_TRUE(control<QLineEdit>(window, "txtIpAddr")->isVisible());
    EXPECT_FALSE(control<QPushButton>(window, "cmdFindSonos")->isVisible());
    EXPECT_FALSE(control<QCheckBox>(window, "chkNoPrev")->isVisible());
}

TEST_F(PirWindowTest, TemplatesOfKindPirAndAnExportThatKeepsEveryMapWhole) {
    RecordingFileDialogs dialogs;
    QTemporaryDir folder;
    WiredPirWindow* window = open();
    click(window, "cmdNewMap");
    // A new template is empty but complete: 240 zeros, the six entries of a PIR map.
    EXPECT_EQ(
        project.rows(QStringLiteral("SELECT mapName || '|' || MapType || '|' || MapData FROM canPlateMaps "
                                    "WHERE MapType = 'PIR'")),
        QStringList{QStringLiteral("New Map|PIR|") + QString(240, QLatin1Char('0'))});

    const QString path = folder.filePath(QStringLiteral("all.kwp"));
    // Queues the path that the next file dialog returns, so no real dialog opens and waits.
    dialogs.choose(path);
    click(window, "cmdExport");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    int plates = 0;
    for (const QByteArray& line : lines) {
        // A template line has four fields, with the map third and the kind fourth. Lines with
        // another number of fields, such as a header, are skipped.
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() != 4)
            continue;
        // A PIR map is 240 digits and the other kinds are 960. A map cut or padded to the wrong
        // kind's length fails here.
        EXPECT_EQ(fields[2].size(), fields[3] == "PIR" ? 240 : 960) << line.constData();
        // The comparison counts as 1 or 0. The total below also shows that the loop did not pass
        // simply because it found no lines.
        plates += fields[3] == "WALLPLATE";
    }
    EXPECT_EQ(plates, 7);

    // Import: a line without a kind is a PIR template, and must hold 240 digits.
    QFile import(folder.filePath(QStringLiteral("in.kwp")));
    ASSERT_TRUE(import.open(QIODevice::WriteOnly));
    import.write("# header\r\nShort,Sensor,");
    import.write(QByteArray(240, '1'));
    import.write("\r\nLong,Sensor,");
    import.write(QByteArray(960, '1'));
    import.write("\r\n");
    import.close();
    dialogs.choose(import.fileName());
    env.messages.clear();
    click(window, "cmdImport");
    // The 240-digit line is added. The 960-digit one has no kind either, so it is measured as a
    // PIR map and counted as an error, without stopping the import.
    EXPECT_EQ(env.messages.texts(), QStringList{"Added 1 Records. 0 duplicates. 1 Errors."});
    EXPECT_EQ(project.rows(QStringLiteral("SELECT MapType FROM canPlateMaps WHERE mapName = 'Short'")),
              QStringList{"PIR"});

    // The clipboard: a whole map of 240 digits and an entry of 40.
    QGuiApplication::clipboard()->setText(QString(240, QLatin1Char('A')));
    env.messages.answers = {MessageAnswer::Ok};
    click(window, "cmdPaste");
    EXPECT_EQ(text(window, "txtMapData"), QString(240, QLatin1Char('A')));
    // 960 digits are a whole map for a plate but not for this window, so the paste is refused.
    QGuiApplication::clipboard()->setText(QString(960, QLatin1Char('A')));
    env.messages.clear();
    click(window, "cmdPaste");
    EXPECT_EQ(env.messages.texts(), QStringList{"Invalid format!"});
}

TEST_F(PirWindowTest, PollAnnouncementAndIdentAsASensor) {
    bus.setDeviceVersion(kUid, QByteArray::fromHex("0A00000100"));  // 0.1.0: below the plate's Ident floor
    WiredPirWindow* window = open();
    // The poll, answered by the sensor on the bus, which then announces setup mode: No sends it out.
    env.messages.answers = {MessageAnswer::Ok, MessageAnswer::No};
    bus.clearMessages();
    click(window, "cmdAddPlate");
    processPendingEvents();
    ASSERT_EQ(env.messages.shown().size(), 2) << env.messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(env.messages.shown()[0].text,
              QStringLiteral(
                  "All PIR will start to flash. Press any button other than OFF on the plate you wish to "
                  "setup. This feature requires firmware version 0.1.8 or higher"));
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Poll setup"));
    EXPECT_EQ(env.messages.shown()[1].text,
              QStringLiteral("A PIR device is in setup mode.  Would you like to configure it?"));
    EXPECT_EQ(env.messages.shown()[1].title, QStringLiteral("Setup"));
    // The poll carries 0A, the type 10 that the sensor was added with.
    EXPECT_EQ(bus.messages().value(0), QByteArray::fromHex("25000A"));
    // Answering No sends this message, and the sensor leaves setup mode, so it does not keep
    // waiting for a window that turned it down.
    EXPECT_TRUE(bus.messages().contains(QByteArray::fromHex("20")));
    EXPECT_FALSE(bus.device(kUid)->inSetup);

    env.messages.clear();
    sim.clearReceived();
    click(window, "cmdIdent");
    EXPECT_TRUE(env.messages.shown().isEmpty()) << env.messages.texts().join(u'\n').toStdString();
    // The identify command goes out although the version is only 0.1.0, and no message about the
    // firmware appears.
    EXPECT_TRUE(sim.receivedLines().contains(QStringLiteral("com 8")));
    EXPECT_EQ(control<QLabel>(window, "txtStatus")->text(), QStringLiteral("On-Line. Version 0.1.0"));

    // Yes hands type 10 to commissioning.
    env.messages.clear();
    env.messages.answers = {MessageAnswer::Yes};
    // Fills the mailbox directly, as an announcement would, so the Yes branch can be tested
    // without a second poll.
    window->setSetupMailbox(QStringLiteral("1"));
    // Only looks for a window that already exists and gives null otherwise, so a result proves
    // that answering Yes opened it.
    auto* commissioning = WindowRegistry::loaded<NewCanWindow>();
    ASSERT_NE(commissioning, nullptr);
    EXPECT_EQ(commissioning->setupMailbox(), QStringLiteral("10"));
}
