// The holiday windows against the simulated bridge over loopback TCP: the room exclusions window with
// its stored text, range boxes, list and both transfers (the mask checked in the bridge's memory); the
// log generator opened by the console's keyword, with the records it leaves in the bridge's memory; and
// the radio-bridge status window asking the simulated wired bus.
#include "bridge_holiday_window.h"
#include "bridge_window_fixture.h"
#include "common/twips.h"
#include "common/wait.h"
#include "common/wall_clock.h"
#include "common/window_registry.h"
#include "holiday_diag_window.h"
#include "holiday_log_generator.h"
#include "maintenance/diagnostic_console.h"
#include "rf_bridge_window.h"
#include "shell/main_window_seams.h"
#include "sim_wired_bus.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <optional>

namespace kestal::test {
namespace {

// A mask is stored as 256 hex digits, two to a byte. Shorter runs of F leave room for the digits a
// test spells out.
QString allF(int digits = 256) {
    return QString(digits, QLatin1Char('F'));
}

// Reads the list from top to bottom, so the expectations also fix the order of the lines.
QStringList listLines(const QWidget* window) {
    QStringList lines;
    if (auto* list = control<QListWidget>(window, QStringLiteral("lstRmEn"))) {
        for (int i = 0; i < list->count(); ++i)
            lines.append(list->item(i)->text());
    }
    return lines;
}

// Gives the tests one simulated bridge with its memory, the database row that stores the mask, and
// short ways to work the windows. Three places can hold a mask at once: the stored text, the
// window's own copy and the bridge's memory. The tests compare them to show which actions move
// data between which places.
class HolidayWindowTest : public BridgeWindowFixture {
  protected:
    HolidayWindowTest() { env.clock.setGraceMs(kInProcessPeersGraceMs); }
    // One test puts a fixed clock in place. Clearing it here keeps that time from leaking into the
    // next test.
    ~HolidayWindowTest() override { setLocalDateTimeSource({}); }

    // Loads the main window on first use, so a test may call it again to reopen the window. The
    // result comes from the window registry and may be null, so callers assert on it before going
    // on.
    BridgeHolidayWindow* openFromMenu() {
        if (!mainWindow())
            loadMainWindow();
        QAction* item = menuItem(QStringLiteral("mnuBridgeHoliday"));
        EXPECT_NE(item, nullptr);
        if (item)
            item->trigger();
        return WindowRegistry::loaded<BridgeHolidayWindow>();
    }
    QComboBox* box(const QWidget* window, const char* name) {
        return control<QComboBox>(window, QString::fromLatin1(name));
    }
    // A missing row reads as empty text, the same as a row whose text is empty.
    QString storedText() const {
        const QStringList stored = rows(QStringLiteral("SELECT roomEnable FROM holidayEnable"));
        return stored.isEmpty() ? QString() : stored.first();
    }
    // Called before the window is opened, since the window builds its list and its copy of the
    // mask from this text.
    void setStoredText(const QString& text) {
        sql(QStringLiteral("UPDATE holidayEnable SET roomEnable = '%1';").arg(text));
    }
    // The mask fills two blocks of 64 bytes, 2368 and 2369, the second starting at room 512.
    QByteArray mask() const { return bridgeBytes(0, 2368, 128); }
    // From has to be set before to: choosing a from room also sets to, which would overwrite a
    // value chosen earlier.
    void excludeRange(const QWidget* window, int from, int to) {
        box(window, "cmboRmFrom")->setCurrentIndex(from);
        box(window, "cmboRmTo")->setCurrentIndex(to);
        click(window, QStringLiteral("CmdExclude"));
    }
    // The reply arrives through the callback and is checked right after the call, so the console
    // has to answer before runConsoleLine returns.
    HolidayDiagWindow* openGenerator() {
        QString reply;
        runConsoleLine(QStringLiteral("mkholiday"), [&reply](const QString& line) { reply = line; });
        EXPECT_EQ(reply, "OK");
        return WindowRegistry::loaded<HolidayDiagWindow>();
    }
    // Replaces the text from code, without a click or a key press. Tests that depend on the user's
    // focus or typing use gestures instead.
    static void setBox(const QWidget* window, const char* name, const QString& text) {
        if (auto* edit = control<QLineEdit>(window, QString::fromLatin1(name)))
            edit->setText(text);
    }
    // The log's records as the bridge holds them, from its first block.
    QByteArray logRecord(int n) const { return bridgeBytes(0, 2560, 16 * n).mid(16 * (n - 1), 16); }
    // Compares with whole lines, so the blanks count too. Block 2368 starts at byte 2368 x 64 =
    // 151552, which is 2 x 65536 + 80 x 256; those are the 2 and the 80 in "eadd  80, 2". Block
    // 2560 gives 2 and 128 in the same way.
    bool sentLine(const QString& line) const { return sim.receivedLines().contains(line); }

    sim::SimWiredBus wiredBus{sim};
};

// ---- Room exclusions ----

TEST_F(HolidayWindowTest, TheMenuShowsTheSeededMaskAndTheRoomLines) {
    // Added before the window opens, so that the name is there when the room lines are built.
    sql(QStringLiteral("INSERT INTO Rooms (RoomNumber, RoomName) VALUES (12, 'Hall');"));
    BridgeHolidayWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->objectName(), "frmBridgeHoliday");
    EXPECT_EQ(window->windowTitle(), "Holiday");
    EXPECT_EQ(window->size(), QSize(twipsToPixels(10245), twipsToPixels(6120)));
    EXPECT_EQ(text(window, "Label2"), "From");
    EXPECT_EQ(text(window, "Label1"), "to");
    EXPECT_EQ(text(window, "Label3"), "Excluded Rooms");
    EXPECT_EQ(text(window, "CmdExclude"), "Exclude");
    EXPECT_EQ(text(window, "cmdInclude"), "Include");
    EXPECT_EQ(text(window, "cmdDownload"), "Download");
    EXPECT_EQ(text(window, "cmdUpload"), "Upload");
    for (const char* name : {"cmboRmFrom", "cmboRmTo"}) {
        SCOPED_TRACE(name);
        QComboBox* rooms = box(window, name);
        ASSERT_EQ(rooms->count(), 1024);
        // No room is chosen at first, which is a state of its own: Include and Exclude then have
        // no range to work on.
        EXPECT_EQ(rooms->currentIndex(), -1);
        EXPECT_EQ(rooms->itemText(0), "Room  0");
        EXPECT_EQ(rooms->itemText(12), "Room  12 (Hall)");
        EXPECT_EQ(rooms->itemText(300), "Room  300");
        EXPECT_EQ(rooms->itemText(1023), "Room  1023");
    }
    EXPECT_EQ(listLines(window), QStringList());
    EXPECT_EQ(control<QPlainTextEdit>(window, QStringLiteral("txtData"))->toPlainText(), allF());
    // These controls exist but are never shown to the user. txtData still holds the stored text,
    // which lets the tests read it from the window.
    for (const char* hidden : {"Data1", "txtData", "cmdLoad", "cmdSave", "cmdUpdateList"})
        EXPECT_FALSE(control<QWidget>(window, QString::fromLatin1(hidden))->isVisible()) << hidden;
    EXPECT_EQ(clippedTexts(window), QStringList());
    window->grab().save(QStringLiteral("/tmp/frmBridgeHoliday.png"));
    {
        // A second window is built while the larger font is in force, so that its layout is worked
        // out with it. The block ends the larger font before the test goes on.
        const ScopedFontSize larger(12);
        BridgeHolidayWindow grown;
        grown.show();
        EXPECT_EQ(clippedTexts(&grown), QStringList());
    }
    // The seeded text uploads two blocks of every room taking part.
    connectBridge();
    // The pattern differs from the mask to come, so the FF bytes found afterwards must have been
    // sent by the upload.
    putBridgeBytes(0, 2368, QByteArray(128, '\x11'));
    click(window, QStringLiteral("cmdUpload"));
    EXPECT_EQ(mask(), QByteArray(128, '\xFF'));
    EXPECT_EQ(memory.blocksWritten(0), (QList<int>{2368, 2369}));
    // Beyond page 255 the block transfer selects the page in its long form.
    EXPECT_TRUE(sentLine(QStringLiteral("eadd  80, 2"))) << sim.receivedLines().join(u'|').toStdString();
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text, "Upload Complete");
    EXPECT_EQ(env.messages.shown()[0].title, "Upload");
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Information);
    EXPECT_EQ(storedText(), allF()) << "the upload stores nothing";
}

// Rooms 510 and 511 are the top two bits of byte 63, which becomes 3F. Rooms 512 and 513 are the
// lowest two of byte 64, which becomes FC. These are the last byte of block 2368 and the first of
// block 2369, so a slip at the seam would show in either.
TEST_F(HolidayWindowTest, ARangeAcrossTheBlockBoundaryClearsExactlyItsBits) {
    BridgeHolidayWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    excludeRange(window, 510, 513);
    EXPECT_EQ(listLines(window), (QStringList{"Room  510", "Room  511", "Room  512", "Room  513"}));
    // Checked before the bridge is connected: excluding stores the text without an upload.
    const QString expected = allF(126) + QStringLiteral("3FFC") + allF(126);
    EXPECT_EQ(storedText(), expected) << "stored at once";
    EXPECT_EQ(control<QPlainTextEdit>(window, QStringLiteral("txtData"))->toPlainText(), expected);
    connectBridge();
    click(window, QStringLiteral("cmdUpload"));
    QByteArray bytes(128, '\xFF');
    bytes[63] = '\x3F';
    bytes[64] = '\xFC';
    EXPECT_EQ(mask(), bytes);
    EXPECT_EQ(env.messages.texts(), QStringList{"Upload Complete"});
}

TEST_F(HolidayWindowTest, ExcludingSingleRoomsAtTheEnds) {
    BridgeHolidayWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    excludeRange(window, 1023, 1023);
    EXPECT_EQ(storedText(), allF(254) + QStringLiteral("7F"));
    // The boxes still show room 1023, so Include puts that room back. The next expected text then
    // holds nothing but the change to rooms 0 to 7.
    click(window, QStringLiteral("cmdInclude"));
    excludeRange(window, 0, 7);
    EXPECT_EQ(storedText(), QStringLiteral("00") + allF(254));
    EXPECT_EQ(listLines(window).size(), 8);
}

TEST_F(HolidayWindowTest, FromSetsToAndExcludeRaisesToBackToFrom) {
    BridgeHolidayWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    QComboBox* from = box(window, "cmboRmFrom");
    QComboBox* to = box(window, "cmboRmTo");
    // Choosing a from room moves to along with it, so a single room needs one choice.
    from->setCurrentIndex(20);
    EXPECT_EQ(to->currentIndex(), 20);
    // A to below from is allowed until the button is pressed. Exclude then raises it to 20, so the
    // range is room 20 alone and not rooms 10 to 20.
    to->setCurrentIndex(10);
    click(window, QStringLiteral("CmdExclude"));
    EXPECT_EQ(to->currentIndex(), 20);
    EXPECT_EQ(listLines(window), QStringList{"Room  20"});
    // Choosing the same "From" room again still sets "to".
    to->setCurrentIndex(30);
    // The index is already 20, so setting it again would send no change signal. activated is what
    // the box sends when the user picks the same line once more.
    emit from->activated(20);
    EXPECT_EQ(to->currentIndex(), 20);
}

TEST_F(HolidayWindowTest, WithoutAFromRoomNothingChangesButTheTextIsRewritten) {
    // The two digits end up as byte 127, whose lowest bit is room 127 x 8 = 1016.
    setStoredText(QStringLiteral("FE"));
    BridgeHolidayWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    // A short text is read behind 254 "F": only room 1016 is out.
    EXPECT_EQ(listLines(window), QStringList{"Room  1016"});
    // With no from room the mask stays as it is, but it is still written back, now in its full
    // length of 256 digits.
    click(window, QStringLiteral("cmdInclude"));
    EXPECT_EQ(listLines(window), QStringList{"Room  1016"});
    EXPECT_EQ(storedText(), allF(254) + QStringLiteral("FE"));
}

TEST_F(HolidayWindowTest, ADoubleClickedLineBecomesTheRangeForInclude) {
    sql(QStringLiteral("INSERT INTO Rooms (RoomNumber, RoomName) VALUES (12, 'Hall');"));
    // The second byte is EF, which lacks bit 4, so the room left out is 8 + 4 = 12.
    setStoredText(QStringLiteral("FFEF") + allF(252));
    BridgeHolidayWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(listLines(window), QStringList{"Room  12 (Hall)"});
    auto* list = control<QListWidget>(window, QStringLiteral("lstRmEn"));
    // The item's rectangle is in the coordinates of the list's viewport, so the clicks have to go
    // to the viewport and not to the list itself.
    const QRect line = list->visualItemRect(list->item(0));
    // A real double click begins with a plain click, so both are sent. The line carries a room
    // name, which must not disturb reading the number.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, line.center());
    EXPECT_EQ(box(window, "cmboRmFrom")->currentIndex(), 12);
    EXPECT_EQ(box(window, "cmboRmTo")->currentIndex(), 12);
    click(window, QStringLiteral("cmdInclude"));
    EXPECT_EQ(listLines(window), QStringList());
    EXPECT_EQ(storedText(), allF());
}

TEST_F(HolidayWindowTest, DownloadShowsTheBridgesMaskAndStoresNothing) {
    // The stored text and the bridge's mask differ, so each check below shows which of the two it
    // reads.
    setStoredText(QStringLiteral("FE") + allF(254));
    BridgeHolidayWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(listLines(window), QStringList{"Room  0"});
    connectBridge();
    QByteArray bridge(128, '\xFF');
    bridge[1] = '\x7F';    // room 15
    bridge[127] = '\xBF';  // room 1022
    putBridgeBytes(0, 2368, bridge);
    click(window, QStringLiteral("cmdDownload"));
    EXPECT_EQ(listLines(window), (QStringList{"Room  15", "Room  1022"}));
    EXPECT_TRUE(env.messages.shown().isEmpty());
    // The hidden text box goes on showing the stored text. After a download the list and the
    // window's copy come from the bridge, but neither the box nor the database follows.
    EXPECT_EQ(control<QPlainTextEdit>(window, QStringLiteral("txtData"))->toPlainText(),
              QStringLiteral("FE") + allF(254));
    // Uploading the downloaded copy sends it back as it came.
    memory.clearBlockLog();
    // The bridge is wiped first, so the mask read back can only have come from the window's copy.
    putBridgeBytes(0, 2368, QByteArray(128, '\0'));
    click(window, QStringLiteral("cmdUpload"));
    EXPECT_EQ(mask(), bridge);
    // Closing the window must not store the downloaded mask either.
    ASSERT_TRUE(WindowRegistry::unload(window));
    EXPECT_EQ(storedText(), QStringLiteral("FE") + allF(254));
}

// The two blocks are read one after the other, and the window may take over the result only when
// both have arrived.
TEST_F(HolidayWindowTest, AFailedDownloadLeavesTheCopyAndTheListAsTheyWere) {
    setStoredText(QStringLiteral("FE") + allF(254));
    BridgeHolidayWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    connectBridge();
    // The first block reads, the second does not.
    putBridgeBytes(0, 2368, QByteArray(128, '\0'));
    // Had the zeros of the first block been taken over, rooms 0 to 511 would all appear in the
    // list below.
    memory.setBlockUnreadable(2369);
    click(window, QStringLiteral("cmdDownload"));
    EXPECT_EQ(listLines(window), QStringList{"Room  0"});
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text, "Download Failed");
    EXPECT_EQ(env.messages.shown()[0].title, "Download");
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
    // A later edit stores the old copy, not the bytes of the half-read.
    excludeRange(window, 1, 1);
    EXPECT_EQ(storedText(), QStringLiteral("FC") + allF(254));
    // The buttons go off during a transfer and must come back on after a failed one too.
    EXPECT_TRUE(window->findChild<QPushButton*>(QStringLiteral("cmdDownload"))->isEnabled());
}

TEST_F(HolidayWindowTest, AnUploadFailsWhenEitherBlockFails) {
    BridgeHolidayWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    connectBridge();
    struct Case {
        const char* name;
        std::function<void()> fault;
    };
    // The order matters: the wrong echoes are used up by the first upload, but refusing writes is
    // never switched off again, so that case comes last.
    const Case cases[] = {
        // Five wrong echoes use up the first block's attempts.
        {"first block", [this] { memory.corruptEchoes(5); }},
        {"both blocks", [this] { memory.setRefusingWrites(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must show exactly one message, so those of the case before are dropped.
        env.messages.clear();
        c.fault();
        click(window, QStringLiteral("cmdUpload"));
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_EQ(env.messages.shown()[0].text, "Upload Failed");
        EXPECT_EQ(env.messages.shown()[0].title, "Upload");
        EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
    }
}

// The window's close box pressed as the mask's second block goes out: it asks first. No lets the upload
// end whole; Yes stops it, says what the bridge holds and closes the window.
TEST_F(HolidayWindowTest, ClosingTheWindowDuringTheUploadAsksFirst) {
    connectBridge();
    // A QPointer turns null when the window is deleted, so both the handler and the last check can
    // ask about a window that may be gone.
    QPointer<BridgeHolidayWindow> window;
    // Holds what close() returned. While it is unset the handler has not acted yet, which limits
    // it to one close in each round.
    std::optional<bool> accepted;
    // Runs inside the upload, as a command reaches the bridge. One block already written and
    // another write starting means that the second block is on its way. Returning nothing leaves
    // the command itself to the simulator.
    sim.addCommandHandler([&](const QString& line) -> std::optional<QString> {
        if (window && line.startsWith(QLatin1String("BWRI")) && memory.blocksWritten().size() == 1 &&
            !accepted)
            accepted = window->close();
        return std::nullopt;
    });
    // No comes first because it leaves the window open; Yes closes it.
    for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        SCOPED_TRACE(answer == MessageAnswer::Yes ? "Yes" : "No");
        window = openFromMenu();
        ASSERT_NE(window, nullptr);
        excludeRange(window, 3, 3);
        env.messages.clear();
        env.messages.answers = {answer};
        // The handler goes by the number of blocks written, so the count has to start from zero in
        // each round.
        memory.clearBlockLog();
        accepted.reset();
        click(window, QStringLiteral("cmdUpload"));
        // After Yes the window closes once the upload has ended, not within close(), so the
        // waiting events are handled before looking at it.
        processPendingEvents();
        // close() is turned down for either answer, because the transfer is still running at that
        // moment.
        EXPECT_EQ(accepted, false) << "the window stays while the upload runs";
        if (answer == MessageAnswer::No) {
            EXPECT_EQ(memory.blocksWritten().size(), 2);
            EXPECT_EQ(env.messages.texts(),
                      (QStringList{"Cancel Incomplete Upload - Are you sure?", "Upload Complete"}));
            EXPECT_TRUE(window->isVisible());
        } else {
            // The first block was already in the bridge when the upload stopped, so the user is
            // told that the mask there is partial. No "Upload Complete" may follow.
            EXPECT_EQ(
                env.messages.texts(),
                (QStringList{"Cancel Incomplete Upload - Are you sure?",
                             "The bridge holds a partial upload of the holiday mask.  Please repeat the "
                             "upload."}));
            // Closing may hide the window or delete it, and either counts as closed.
            EXPECT_TRUE(window.isNull() || !window->isVisible()) << "closed once the upload had ended";
        }
    }
}

TEST_F(HolidayWindowTest, ButtonsAreOffWhileATransferWaits) {
    BridgeHolidayWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    connectBridge();
    QStringList enabledDuring;
    // Queued before the click, the timer fires while the upload waits for the bridge, as that wait
    // keeps handling events. What it does is therefore a second action in the middle of a
    // transfer.
    QTimer::singleShot(0, window, [&] {
        for (const char* name : {"CmdExclude", "cmdInclude", "cmdUpload", "cmdDownload"}) {
            if (window->findChild<QPushButton*>(QString::fromLatin1(name))->isEnabled())
                enabledDuring.append(QString::fromLatin1(name));
        }
        // A handler called meanwhile does nothing either.
        excludeRange(window, 3, 3);
        // A direct call gets round the disabled button, so the handler has to turn away a second
        // transfer by itself.
        window->cmdDownloadClick();
    });
    click(window, QStringLiteral("cmdUpload"));
    EXPECT_EQ(enabledDuring, QStringList());
    // The upload carried the mask it started with: the attempt to exclude room 3 reached neither
    // the bridge nor the list.
    EXPECT_EQ(mask(), QByteArray(128, '\xFF'));
    EXPECT_EQ(listLines(window), QStringList());
    EXPECT_EQ(env.messages.texts(), QStringList{"Upload Complete"});
    EXPECT_TRUE(window->findChild<QPushButton*>(QStringLiteral("cmdUpload"))->isEnabled());
    // No line starting with "bre" means that the download called in between never began to read.
    for (const QString& line : sim.receivedLines())
        EXPECT_FALSE(line.startsWith(QLatin1String("bre"))) << line.toStdString();
}

TEST_F(HolidayWindowTest, AShortStoredTextIsReadBehindF) {
    // 250 characters: 6 "F" stand in front.
    setStoredText(QStringLiteral("0E") + allF(248));
    BridgeHolidayWindow* window = openFromMenu();
    ASSERT_NE(window, nullptr);
    // Three pairs of digits go to bytes 0 to 2, so 0E is byte 3 and covers rooms 24 to 31. Its set
    // bits keep rooms 25 to 27 in.
    EXPECT_EQ(listLines(window), (QStringList{"Room  24", "Room  28", "Room  29", "Room  30", "Room  31"}));
    // Showing it stored nothing.
    EXPECT_EQ(storedText(), QStringLiteral("0E") + allF(248));
}

// ---- Log generator ----

TEST_F(HolidayWindowTest, TheConsoleKeywordOpensTheGeneratorWithItsDesignTexts) {
    HolidayDiagWindow* window = openGenerator();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->objectName(), "frmHolidayDiag");
    EXPECT_EQ(window->windowTitle(), "Holiday Diagnostic");
    EXPECT_EQ(control<QWidget>(window, QStringLiteral("Frame1"))->property("title").toString(),
              "Generate events");
    // The texts before anything is clicked. txtDays shows the word "Days" until the first
    // estimate, and lblBlock shows "0" without the leading blank that counts from a run have.
    const QList<QPair<const char*, const char*>> texts{{"Label2", "Records (max 7168)"},
                                                       {"txtNumber", "100"},
                                                       {"Label1", "Interval (Seconds)"},
                                                       {"txtInterval", "30"},
                                                       {"Label5", "Events per interval"},
                                                       {"txtEvents", "1"},
                                                       {"Label4", "Room"},
                                                       {"txtRoom", "4"},
                                                       {"Label3", "Days"},
                                                       {"txtDays", "Days"},
                                                       {"lblBlock", "0"},
                                                       {"cmdGenerate", "Generate"},
                                                       {"chkStartTime", "Start from current time"},
                                                       {"chkMacro", "Macro Events"}};
    for (const auto& [name, expected] : texts)
        EXPECT_EQ(text(window, QString::fromLatin1(name)), QString::fromLatin1(expected)) << name;
    EXPECT_FALSE(control<QCheckBox>(window, QStringLiteral("chkStartTime"))->isChecked());
    EXPECT_FALSE(control<QCheckBox>(window, QStringLiteral("chkMacro"))->isChecked());
    EXPECT_EQ(clippedTexts(window), QStringList());
    window->grab().save(QStringLiteral("/tmp/frmHolidayDiag.png"));
    {
        const ScopedFontSize larger(12);
        HolidayDiagWindow grown;
        grown.show();
        EXPECT_EQ(clippedTexts(&grown), QStringList());
    }
    // No menu leads to it.
    EXPECT_FALSE(mainWindowSeams().menuWindows.contains(QStringLiteral("frmHolidayDiag")));
}

// The estimate is made when a box is clicked into, not when its text changes, so it can lag behind
// the boxes.
TEST_F(HolidayWindowTest, AClickIntoIntervalOrNumberShowsTheDays) {
    HolidayDiagWindow* window = openGenerator();
    ASSERT_NE(window, nullptr);
    auto* number = control<QLineEdit>(window, QStringLiteral("txtNumber"));
    auto* interval = control<QLineEdit>(window, QStringLiteral("txtInterval"));
    // 100 records 30 seconds apart are 3000 seconds, which rounds to 0 days. The number is written
    // with a blank in front.
    QTest::mouseClick(interval, Qt::LeftButton);
    EXPECT_EQ(text(window, "txtDays"), " 0");
    // 2880 x 30 is exactly one day, but this shows only after the next click into a box.
    number->setText(QStringLiteral("2880"));
    EXPECT_EQ(text(window, "txtDays"), " 0") << "typing alone does not update it";
    QTest::mouseClick(number, Qt::LeftButton);
    EXPECT_EQ(text(window, "txtDays"), " 1");
}

TEST_F(HolidayWindowTest, GeneratedRecordsInTheBridgesLog) {
    HolidayDiagWindow* window = openGenerator();
    ASSERT_NE(window, nullptr);
    connectBridge();
    // The 41 seconds are there to be dropped: the start time takes hour and minute from the clock
    // and sets the seconds to 8.
    QDateTime fixed(QDate(2026, 3, 4), QTime(14, 25, 41));
    // The time is captured by value, because the source stays in place until the fixture is
    // destroyed, after this local variable is gone.
    setLocalDateTimeSource([fixed] { return fixed; });
    struct Case {
        const char* name;
        std::function<void()> set;
        // An empty list stands for the full default run, blocks 2560 to 2584, and is filled in by
        // the loop below.
        QList<int> blocks;
        QList<QPair<int, QByteArray>> records;  // record number and its bytes
    };
    const auto roomRecord = [](qint64 t, int kind) { return holidayLogRecord(t, 4, kind); };
    // In the "5 records" case, records 6 to 8 are what the block buffer still held: records 2 to
    // 4, with their old times 30, 60 and 90. In the last case the bytes 19, 0E, 01 and 08 are
    // minute 25, hour 14, the first day's bit and second 8.
    const Case cases[] = {
        {"defaults",
         [] {},
         {},
         {{1, roomRecord(0, 0)},
          {2, roomRecord(30, 1)},
          {6, roomRecord(150, 0)},
          {100, roomRecord(2970, 4)}}},
        {"5 records",
         [&] { setBox(window, "txtNumber", QStringLiteral("5")); },
         {2560, 2561},
         {{5, roomRecord(120, 4)}, {6, roomRecord(30, 1)}, {7, roomRecord(60, 2)}, {8, roomRecord(90, 3)}}},
        {"8 events per interval of 60",
         [&] {
             // Eight events to an interval share two seconds, four records each: record 4 is at 0,
             // record 5 at 1, and record 9 opens the next interval at 60.
             setBox(window, "txtNumber", QStringLiteral("12"));
             setBox(window, "txtEvents", QStringLiteral("8"));
             setBox(window, "txtInterval", QStringLiteral("60"));
         },
         {2560, 2561, 2562},
         {{4, roomRecord(0, 3)}, {5, roomRecord(1, 4)}, {8, roomRecord(1, 2)}, {9, roomRecord(60, 3)}}},
        {"macro events",
         [&] {
             setBox(window, "txtNumber", QStringLiteral("12"));
             // Every sixth record is now the macro record, so record 7 starts again at kind 0
             // where it would otherwise have had kind 1.
             control<QCheckBox>(window, QStringLiteral("chkMacro"))->setChecked(true);
         },
         {2560, 2561, 2562},
         {{5, roomRecord(120, 4)},
          {6, holidayLogRecord(150, 0, kHolidayMacroKind)},
          {7, roomRecord(180, 0)},
          {12, holidayLogRecord(330, 0, kHolidayMacroKind)}}},
        {"from the current time",
         [&] {
             setBox(window, "txtNumber", QStringLiteral("1"));
             control<QCheckBox>(window, QStringLiteral("chkStartTime"))->setChecked(true);
         },
         {2560},
         {{1, QByteArray::fromHex("FD190E0108D804003101000000000000")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the default boxes and changes just what it names, since the same
        // window is used throughout.
        setBox(window, "txtNumber", QStringLiteral("100"));
        setBox(window, "txtEvents", QStringLiteral("1"));
        setBox(window, "txtInterval", QStringLiteral("30"));
        control<QCheckBox>(window, QStringLiteral("chkMacro"))->setChecked(false);
        control<QCheckBox>(window, QStringLiteral("chkStartTime"))->setChecked(false);
        // Clears 26 blocks, one more than the longest run here writes, so no case can pass on
        // records left by the one before.
        putBridgeBytes(0, 2560, QByteArray(64 * 26, '\0'));
        memory.clearBlockLog();
        c.set();
        click(window, QStringLiteral("cmdGenerate"));
        QList<int> blocks = c.blocks;
        if (blocks.isEmpty()) {
            for (int block = 2560; block <= 2584; ++block)
                blocks.append(block);
        }
        EXPECT_EQ(memory.blocksWritten(0), blocks);
        for (const auto& [n, bytes] : c.records)
            EXPECT_EQ(logRecord(n).toHex(), bytes.left(16).toHex()) << n;
        // A run that succeeds shows no message; the count in lblBlock is the sign that it ended.
        EXPECT_TRUE(env.messages.shown().isEmpty());
    }
    // The last case wrote a single record, so this value depends on the order of the cases.
    EXPECT_EQ(text(window, "lblBlock"), " 1");
    // The log's blocks lie beyond page 255.
    EXPECT_TRUE(sentLine(QStringLiteral("eadd  128, 2")));
}

// The cap goes back into the box, so the user sees the number of records that was really used.
TEST_F(HolidayWindowTest, TheLargestRunRewritesTheNumberAndFillsTheLog) {
    HolidayDiagWindow* window = openGenerator();
    ASSERT_NE(window, nullptr);
    connectBridge();
    setBox(window, "txtNumber", QStringLiteral("9000"));
    click(window, QStringLiteral("cmdGenerate"));
    EXPECT_EQ(text(window, "txtNumber"), "7168");
    const QList<int> written = memory.blocksWritten(0);
    ASSERT_EQ(written.size(), 1792);
    EXPECT_EQ(written.first(), 2560);
    EXPECT_EQ(written.last(), 4351);
    EXPECT_EQ(text(window, "lblBlock"), " 7168");
    // The last record's time is 30 x 7167 = 215010 seconds, which is two days and 11:43:30. Its
    // kind is 7167 % 5 = 2.
    EXPECT_EQ(logRecord(7168), holidayLogRecord(30 * 7167, 4, 7167 % 5));
}

TEST_F(HolidayWindowTest, UnfitBoxesAreRefusedBeforeAnythingIsWritten) {
    HolidayDiagWindow* window = openGenerator();
    ASSERT_NE(window, nullptr);
    connectBridge();
    struct Case {
        const char* box;
        const char* value;
        const char* message;
    };
    const Case cases[] = {
        {"txtRoom", "1024", "Room must be a whole number from 0 to 1023."},
        {"txtRoom", "-1", "Room must be a whole number from 0 to 1023."},
        {"txtInterval", "-30", "Interval (Seconds) must be a whole number from 0 to 2147483647."},
        {"txtEvents", "0", "Events per interval must be a whole number from 1 to 32767."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        setBox(window, "txtRoom", QStringLiteral("4"));
        setBox(window, "txtInterval", QStringLiteral("30"));
        setBox(window, "txtEvents", QStringLiteral("1"));
        // 9000 would be rewritten to 7168 once a run starts. Finding it unchanged shows that the
        // values are checked before the cap.
        setBox(window, "txtNumber", QStringLiteral("9000"));
        // Set last, over the good values, so that exactly one box is wrong in each case.
        setBox(window, c.box, QString::fromLatin1(c.value));
        env.messages.clear();
        click(window, QStringLiteral("cmdGenerate"));
        EXPECT_TRUE(memory.blocksWritten(0).isEmpty());
        EXPECT_EQ(text(window, "txtNumber"), "9000");
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_EQ(env.messages.shown()[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(env.messages.shown()[0].title, "Trouble");
        // A refused run must leave the button on, so that the user can correct the box and try
        // again.
        EXPECT_TRUE(control<QPushButton>(window, QStringLiteral("cmdGenerate"))->isEnabled());
    }
    // This is still the design text. A count from a run would begin with a blank, so none of the
    // cases reported any progress.
    EXPECT_EQ(text(window, "lblBlock"), "0");
}

// A box typed with no whole number (nothing, letters, text that only starts with a number, a fraction)
// is refused by Generate, naming the box and its range, before any block is written: "abc" is no room
// 0, "12abc" no room 12.
TEST_F(HolidayWindowTest, ABoxTypedWithNoWholeNumberIsRefusedBeforeTheRunStarts) {
    HolidayDiagWindow* window = openGenerator();
    ASSERT_NE(window, nullptr);
    connectBridge();
    // The boxes are filled by key presses here, and those need the window to be active.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(clippedTexts(window), QStringList());
    // The message for the number of records gives no range. A count that is too large is lowered
    // to 7168 instead of being refused, so being a whole number is all that is asked of it.
    const struct {
        const char* box;
        const char* typed;
        const char* message;
    } cases[] = {
        {"txtRoom", "abc", "Room must be a whole number from 0 to 1023."},
        {"txtRoom", "12abc", "Room must be a whole number from 0 to 1023."},
        {"txtRoom", "", "Room must be a whole number from 0 to 1023."},
        {"txtRoom", "4.5", "Room must be a whole number from 0 to 1023."},
        {"txtInterval", "30s", "Interval (Seconds) must be a whole number from 0 to 2147483647."},
        {"txtEvents", "x", "Events per interval must be a whole number from 1 to 32767."},
        {"txtNumber", "100 records", "Records (max 7168) must be a whole number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        auto* box = control<QLineEdit>(window, QString::fromLatin1(c.box));
        // Kept so that the box can be put back after the case, leaving the next one with a single
        // wrong box.
        const QString kept = box->text();
        retypeBox(box, QString::fromLatin1(c.typed));
        env.messages.clear();
        clickControl(control<QPushButton>(window, QStringLiteral("cmdGenerate")));
        EXPECT_EQ(env.messages.texts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_TRUE(memory.blocksWritten(0).isEmpty());
        // The refused text stays as it was typed; it is neither cleared nor cut down to its
        // leading number.
        EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
        retypeBox(box, kept);
    }
    EXPECT_EQ(text(window, "lblBlock"), "0");
}

TEST_F(HolidayWindowTest, GenerateIsOffWhileARunWaitsAndBoxesApplyAsItGoes) {
    HolidayDiagWindow* window = openGenerator();
    ASSERT_NE(window, nullptr);
    connectBridge();
    setBox(window, "txtNumber", QStringLiteral("8"));
    bool enabledDuring = true;
    // Fires while the run waits for the bridge to take its first block. Records 1 to 4 are already
    // made by then, so the new room first shows in record 5.
    QTimer::singleShot(0, window, [&] {
        enabledDuring = control<QPushButton>(window, QStringLiteral("cmdGenerate"))->isEnabled();
        // Calls the handler past the disabled button. If it started a second run, more than the
        // two blocks expected below would be written.
        window->cmdGenerateClick();
        // From the next block on the room is another.
        setBox(window, "txtRoom", QStringLiteral("300"));
    });
    click(window, QStringLiteral("cmdGenerate"));
    EXPECT_FALSE(enabledDuring);
    EXPECT_EQ(memory.blocksWritten(0), (QList<int>{2560, 2561}));
    // Record 4 is the last of the block that was on its way when the box changed, so it keeps room
    // 4.
    EXPECT_EQ(logRecord(4), holidayLogRecord(90, 4, 3));
    EXPECT_EQ(logRecord(5), holidayLogRecord(120, 300, 4));
    EXPECT_TRUE(control<QPushButton>(window, QStringLiteral("cmdGenerate"))->isEnabled());
}

// A bridge that stops taking blocks part way ends the run at the first block it refused, and says so;
// nothing is written after it.
TEST_F(HolidayWindowTest, ABlockTheBridgeDoesNotTakeEndsTheRunSayingSo) {
    HolidayDiagWindow* window = openGenerator();
    ASSERT_NE(window, nullptr);
    connectBridge();
    setBox(window, "txtNumber", QStringLiteral("100"));
    memory.clearBlockLog();
    // Looks at every command and starts the refusals once two blocks are in. It answers nothing
    // itself, so the simulator handles each command as usual.
    sim.addCommandHandler([this](const QString&) -> std::optional<QString> {
        if (memory.blockWrites() == 2)
            memory.setRefusingWrites(true);
        return std::nullopt;
    });
    env.messages.clear();
    click(window, QStringLiteral("cmdGenerate"));
    // Records 1 to 8 are in the bridge. The refused block 2562 is not in this list, and neither is
    // any block after it.
    EXPECT_EQ(memory.blocksWritten(0), (QList<int>{2560, 2561}));
    EXPECT_EQ(env.messages.texts(),
              QStringList{"The bridge did not take block 2562 of the holiday log, so the log holds only "
                          "the records before it."});
    EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Trouble"));
    // The count covers the blocks the bridge took: two blocks of four records. The refused block
    // adds nothing to it.
    EXPECT_EQ(text(window, "lblBlock"), " 8");
    EXPECT_TRUE(control<QPushButton>(window, QStringLiteral("cmdGenerate"))->isEnabled());
}

// ---- Radio bridge status ----

TEST_F(HolidayWindowTest, TheRadioBridgeWindowShowsWhatTheWiredBusAnswers) {
    // Only the window registry makes it: no menu item and no console keyword.
    EXPECT_FALSE(WindowRegistry::hasOpener(QStringLiteral("frmRFBridge")));
    // The window must not be reachable from a menu, so the test makes it through the registry and
    // shows it itself.
    EXPECT_FALSE(mainWindowSeams().menuWindows.contains(QStringLiteral("frmRFBridge")));
    auto* window = WindowRegistry::instance<RFBridgeWindow>();
    window->show();
    EXPECT_EQ(window->objectName(), "frmRFBridge");
    EXPECT_EQ(window->windowTitle(), "RF Bridge");
    EXPECT_EQ(text(window, "txtStatus"), "Status");
    EXPECT_EQ(text(window, "cmdAYT"), "AYT");
    EXPECT_EQ(text(window, "cmdUpgrade"), "Upgrade");
    EXPECT_NE(window->findChild<QListWidget*>(QStringLiteral("lstDevices")), nullptr);
    EXPECT_EQ(clippedTexts(window), QStringList());
    connectBridge();
    struct Case {
        const char* name;
        QByteArray version;  // after 0xFD
        const char* status;
        bool usable;
    };
    // The first byte of the answer is the device type, and the last three of the longer answers
    // are the version, 01 02 07 for 1.2.7. A longer answer with type 3 is the wrong device. The 4
    // byte answer also starts with 03 but is accepted, as on-line without a version, so the type
    // counts only in the longer form.
    const Case cases[] = {
        {"6 bytes of type 2", QByteArray::fromHex("0200010207"), "On-Line. Version 1.2.7", true},
        {"6 bytes of type 3", QByteArray::fromHex("0300010207"), "Wrong Device!", false},
        {"4 bytes", QByteArray::fromHex("030001"), "On-Line", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wiredBus.setVersion(c.version);
        click(window, QStringLiteral("cmdAYT"));
        EXPECT_EQ(text(window, "txtStatus"), QString::fromLatin1(c.status));
        // The status is red for good and bad answers alike, so the colour says nothing about the
        // result.
        EXPECT_EQ(control<QLabel>(window, QStringLiteral("txtStatus"))->palette().color(QPalette::WindowText),
                  QColor(255, 0, 0));
        // Follows the answer to the last click. It turns false again for the wrong device although
        // the case before had set it to true.
        EXPECT_EQ(window->RFBridgeAYT(), c.usable);
    }
    // Asking sends the single byte FB over the wired bus, and the answer set above comes back in
    // reply.
    EXPECT_EQ(wiredBus.messages().last(), QByteArray::fromHex("FB"));
    window->grab().save(QStringLiteral("/tmp/frmRFBridge.png"));
    // A good answer, then none: the status and the flag are cleared.
    wiredBus.setVersion(QByteArray::fromHex("0200010207"));
    click(window, QStringLiteral("cmdAYT"));
    // Makes sure that the flag is set first, so that false after the silent answer is a real
    // change.
    ASSERT_TRUE(window->RFBridgeAYT());
    wiredBus.silenceDevice(1);
    click(window, QStringLiteral("cmdAYT"));
    EXPECT_EQ(text(window, "txtStatus"), "");
    EXPECT_FALSE(window->RFBridgeAYT());
    // Neither a wrong device nor a silent one brings up a message; the status text is the sole
    // sign of it.
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

}  // namespace
}  // namespace kestal::test
