/*
 * Drives the real console window with simulated key presses and compares three results: the text
 * left in the input line, the lines that reach the simulated device over the pty, and the side
 * effects in flags, opened windows, device memory and the log file. SetUp opens the link before it
 * shows the window; each test then types through enter() or typeOn() and usually ends with
 * linesUpToMarker(), which shows what was sent. Flags, window openers, command history and console
 * echo are shared by the whole process, so SetUp and TearDown put them back between tests.
 */
#include "diagnostic_console.h"
#include "bootloader_window.h"
#include "command_history.h"
#include "common/program_state.h"
#include "common/project_database.h"
#include "common/window_registry.h"
#include "diagnostic_log.h"
#include "diagnostic_window.h"
#include "link/block_transfer.h"
#include "link/console_echo.h"
#include "link/sim_over_pty.h"
#include "maintenance_registration.h"
#include "sim_device_memory.h"
#include "support/clipped_text.h"
#include "support/refused_writes.h"
#include "support/stub_windows.h"
#include "web_upgrade_window.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace kestal::test {
namespace {

// The console on a pty with the simulated installation at the other end.
class DiagnosticConsoleTest : public SimOverPty {
  protected:
    // Grace in milliseconds for the test clock while the device has nothing more to say; kGraceMs
    // applies otherwise.
    static constexpr int kDeadlinesOnlyGraceMs = 40;

    void SetUp() override {
        SimOverPty::SetUp();
        registerMaintenanceSubsystem();
        commandHistory().clear();
        consoleEcho().setText(kConsoleGreeting);
        ASSERT_TRUE(openLinkWithPrompt(9600));
        // Opening the link has already sent lines of its own; dropping them lets the tests compare
        // receivedLines() with just what they typed.
        sim.clearReceived();
        // A device that answers "PING" with a line of its own.
        sim.addCommandHandler([](const QString& line) -> std::optional<QString> {
            if (line == QLatin1StringView("PING"))
                return QStringLiteral("PONG");
            return std::nullopt;
        });
        showDiagnosticWindow();
        window = WindowRegistry::loaded<DiagnosticWindow>();
        ASSERT_NE(window, nullptr);
        input = window->findChild<QLineEdit*>(QStringLiteral("Text2"));
        ASSERT_NE(input, nullptr);
    }
    void TearDown() override {
        // The log is closed while the window still exists. The flags and stub openers are global
        // and would carry over into the next test; the stubs also capture this fixture.
        diagnosticLog().stop();
        unloadAllWindows();
        gEditAllProfiles = gMapTogglesEnabled = gDecodeCanEnabled = gAudioControlEnabled = false;
        for (const QString& name : stubbed)
            WindowRegistry::setOpener(name, {});
    }

    // Types the line into the emptied input line and presses Enter.
    void enter(const QString& line) {
        // Removes a keyword reply still standing in the line, so that exactly `line` is submitted.
        // Tests about replacing a reply use typeOn() instead.
        input->clear();
        typeOn(line);
    }
    // Types into the input line as it stands, as a user does after a reply, and presses Enter.
    void typeOn(const QString& line) {
        QTest::keyClicks(input, line);
        QTest::keyClick(input, Qt::Key_Return);
    }
    // Sends a marker line and waits until it has arrived: every line typed before it has arrived too.
    QStringList linesUpToMarker() {
        // The marker is typed like any other line, so it also enters the command history. The
        // result covers everything since the last clearReceived(): a second call without clearing
        // would find the old marker and return without waiting.
        enter(QStringLiteral("MARKER"));
        EXPECT_TRUE(waitFor([this] { return sim.receivedLines().contains(QStringLiteral("MARKER")); }, 2000));
        QStringList lines = sim.receivedLines();
        lines.removeAll(QStringLiteral("MARKER"));
        return lines;
    }
    // Lets the window named `name` be opened by a stub that counts.
    void stubOpener(const QString& name) {
        stubbed.append(name);
        // The name is noted in `stubbed` so that TearDown can take the opener out again. `opened`
        // keeps the order of the calls, and a window opened twice appears twice.
        WindowRegistry::setOpener(name, [this, name] { opened.append(name); });
    }
    QString logPath() const { return env.programFolder.filePath(QStringLiteral("Data/Diag.log")); }
    QByteArray logBytes() const {
        // The file is opened afresh on each call, so a waiting test sees it grow. A log that does
        // not exist reads as empty.
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A failed ASSERT_TRUE leaves just this helper: the failure is recorded, but the calling test
    // goes on.
    void makeDataFolder() { ASSERT_TRUE(QDir(env.programFolder.path()).mkpath(QStringLiteral("Data"))); }

    // Built after the inherited sim it is given and destroyed before it.
    sim::SimDeviceMemory memory{sim, kDefaultWriteGuard};
    DiagnosticWindow* window = nullptr;
    QLineEdit* input = nullptr;
    QStringList stubbed;
    QStringList opened;
};

TEST_F(DiagnosticConsoleTest, ShowsItsControlsByNameAndFitsItsCaptions) {
    EXPECT_EQ(window->objectName(), QStringLiteral("Diagnostic"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Diagnostic"));
    EXPECT_EQ(input->toolTip(), QStringLiteral("Type a command"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
              QStringLiteral("Command Line Interface:"));
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("Command1"))->text(), QStringLiteral("Clear"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label2_1"))->text(), QStringLiteral("USB Status"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label2_0"))->text(),
              QStringLiteral("USB Transmitter Voltage"));
    auto* text4 = window->findChild<QLineEdit*>(QStringLiteral("Text4"));
    auto* text5 = window->findChild<QLineEdit*>(QStringLiteral("Text5"));
    EXPECT_EQ(text5->text(), QStringLiteral("Not Found")) << "no USB-HID interface at load";
    EXPECT_EQ(text4->text(), QString());
    // Without the USB interface the voltage box is empty and disabled, and the timer stands still.
    EXPECT_FALSE(text4->isEnabled());
    EXPECT_FALSE(window->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
    EXPECT_FALSE(window->findChild<QLineEdit*>(QStringLiteral("Text3"))->isVisible());
    // The clipping check needs the sizes the layout gives the controls on screen, so the window
    // must be exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(clippedTexts(window), QStringList());
    if (qEnvironmentVariableIsSet("KESTAL_SAVE_PICTURES"))
        window->grab().save(QStringLiteral("/tmp/diagnostic.png"));
}

TEST_F(DiagnosticConsoleTest, ShowsTheVoltageWhileTheUsbInterfaceWasConnectedAtLoad) {
    // The USB state is taken when the window loads, and SetUp has already loaded one without it.
    // `window` is looked up again afterwards but `input` is not, so enter() and typeOn() must not
    // be used in this test.
    unloadAllWindows();
    gUsbHidConnected = true;
    gAnalogVolts = 4.1254;
    showDiagnosticWindow();
    window = WindowRegistry::loaded<DiagnosticWindow>();
    // Put back at once, as TearDown does not do it. The checks below run no event loop, so the
    // timer cannot fire in between and they still see the state at load.
    gUsbHidConnected = false;
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("Text5"))->text(), QStringLiteral("Detected"));
    // 4.1254 is rounded to two decimals, with a blank in front.
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("Text4"))->text(), QStringLiteral(" 4.13V"));
    const auto* timer = window->findChild<QTimer*>(QStringLiteral("Timer1"));
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 500);
}

TEST_F(DiagnosticConsoleTest, TypedLinesArriveRewrittenAndTrimmed) {
    // &b marks a binary number: 1010 is sent as 10.
    enter(QStringLiteral("dat:&b1010"));
    EXPECT_EQ(input->text(), QString()) << "the input line is emptied";
    // A question mark has the expression after it worked out: 255 * 0.5 = 127.5. The result
    // carries a leading blank, as in "lev: 127.5".
    enter(QStringLiteral("lev:?255*0.5"));
    enter(QStringLiteral("  ro:7  "));
    enter(QString());
    // 2 is no binary digit, so the number is dropped and the bare "dat:" goes out. The expression
    // in the next line has no value either and leaves just the blank.
    enter(QStringLiteral("dat:&b102"));
    enter(QStringLiteral("lev:?CreateObject(1)"));
    // &HFF is 255, and 255 mod 7 = 3, since 36 * 7 = 252. The typed blank and the blank of the
    // result both stay, hence two blanks in "dat:  3".
    enter(QStringLiteral("dat: ?&HFF mod 7"));
    enter(QStringLiteral(" log on"));
    EXPECT_EQ(linesUpToMarker(),
              (QStringList{"dat:10", "lev: 127.5", "ro:7", "", "dat:", "lev: ", "dat:  3", "log on"}));
    // Checks the raw bytes, because a list of lines does not show the terminator. Of the two CRs
    // after ro:7 the first ends that line and the second is the empty line.
    EXPECT_TRUE(sim.received().startsWith("dat:10\rlev: 127.5\rro:7\r\rdat:\r"))
        << "an empty line is a bare CR";
    EXPECT_FALSE(gLoggingOn) << "a keyword with a leading blank is an ordinary line";
}

TEST_F(DiagnosticConsoleTest, TheReplyShowsInTheOutputAndClearKeepsOnePrompt) {
    auto* output = window->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    EXPECT_TRUE(
        output->toPlainText().startsWith(QStringLiteral("If no response. Check COM port and cables.")));
    enter(QStringLiteral("PING"));
    ASSERT_TRUE(waitFor([output] { return output->toPlainText().contains(QStringLiteral("PONG")); }, 2000));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_EQ(consoleEcho().text(), QStringLiteral(">\r\n"));
    EXPECT_EQ(input->text(), QString());
    // Typed as a keyword, cls does the same as the button and leaves the input line empty, where
    // the flag keywords leave "OK".
    enter(QStringLiteral("cls"));
    EXPECT_EQ(input->text(), QString());
    EXPECT_EQ(consoleEcho().text(), QStringLiteral(">\r\n"));
}

TEST_F(DiagnosticConsoleTest, UnloadingTheConsoleStartsItsOutputAfresh) {
    // The echo lives outside the window. Without the reset on unloading, the next console would
    // open on this old text instead of the greeting.
    consoleEcho().setText(QStringLiteral("old traffic>"));
    unloadAllWindows();
    EXPECT_EQ(consoleEcho().text(), kConsoleGreeting);
}

TEST_F(DiagnosticConsoleTest, AKeyInTheOutputGoesOnInTheInputLine) {
    // A widget has keyboard focus only in the active window, so hasFocus() below would fail before
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    input->setText(QStringLiteral("ro"));
    auto* output = window->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    output->setFocus();
    QTest::keyClick(output, Qt::Key_7);
    EXPECT_TRUE(input->hasFocus());
    EXPECT_EQ(input->text(), QStringLiteral("ro7"));
    EXPECT_EQ(input->cursorPosition(), 3);
}

TEST_F(DiagnosticConsoleTest, UpRecallsWithABlankAndARecalledLineIsNotStoredAgain) {
    enter(QStringLiteral("ro:1"));
    enter(QStringLiteral("ro:2"));
    QTest::keyClick(input, Qt::Key_Up);
    // Recalled text gets a blank at its end, and the caret stands behind it: "ro:1 " has five
    // characters, hence position 5 below.
    EXPECT_EQ(input->text(), QStringLiteral("ro:2 "));
    QTest::keyClick(input, Qt::Key_Up);
    EXPECT_EQ(input->text(), QStringLiteral("ro:1 "));
    EXPECT_EQ(input->cursorPosition(), 5);
    QTest::keyClick(input, Qt::Key_Return);
    QTest::keyClick(input, Qt::Key_Down);
    EXPECT_EQ(input->text(), QStringLiteral("ro:1")) << "Down from the start wraps to the oldest";
    // Newest first. The recalled ro:1 was sent a second time but not stored a second time. This is
    // checked before linesUpToMarker(), which would add the marker to the history.
    EXPECT_EQ(commandHistory().entries(), (QStringList{"ro:2", "ro:1"}));
    EXPECT_EQ(linesUpToMarker(), (QStringList{"ro:1", "ro:2", "ro:1"}));
}

TEST_F(DiagnosticConsoleTest, KeywordsAreNeverSentAndSetTheirFlags) {
    const struct {
        const char* typed;
        bool* flag;
    } cases[] = {{"EDITALLPROFILES", &gEditAllProfiles},
                 {"maptoggles", &gMapTogglesEnabled},
                 {"DecodeCan", &gDecodeCanEnabled},
                 {"SONOS", &gAudioControlEnabled}};
    // The mixed spellings show that case does not matter in a keyword.
    for (const auto& c : cases) {
        enter(QString::fromLatin1(c.typed));
        EXPECT_TRUE(*c.flag) << c.typed;
        EXPECT_EQ(input->text(), QStringLiteral("OK")) << c.typed;
    }
    // The line still holds the "OK" of the last keyword, so this Enter must send nothing.
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(linesUpToMarker(), QStringList()) << "the reply left in the line is no command";
    EXPECT_FALSE(commandHistory().entries().contains(QStringLiteral("OK")));
    EXPECT_FALSE(commandHistory().entries().contains(QStringLiteral("SONOS")));
}

// Enter on a keyword's reply, as it stands or brought back by undoing what was typed over it, sends
// nothing and runs nothing: the reply stays, selected, for typing to replace. A keyword that leaves
// itself in the line is what the user typed, and Enter runs it again.
TEST_F(DiagnosticConsoleTest, EnterOnAKeywordsReplySendsNothing) {
    makeDataFolder();
    typeOn(QStringLiteral("LOG ON"));
    const QString reply = QStringLiteral("Loggin on. File:") + logPath();
    ASSERT_EQ(input->text(), reply);
    QTest::keyClick(input, Qt::Key_Return);
    // Key_Enter is the key of the numeric keypad and must act like Key_Return.
    QTest::keyClick(input, Qt::Key_Enter);
    EXPECT_EQ(input->text(), reply);
    EXPECT_EQ(input->selectedText(), reply);
    // The caret moved by a click or a key: still the reply.
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(input->width() / 2, input->height() / 2));
    // Home takes the selection away, so the reply must be recognised by more than being selected.
    // Enter selects it again, which is why the X typed next replaces the whole text and is not put
    // in front of it.
    QTest::keyClick(input, Qt::Key_Home);
    QTest::keyClick(input, Qt::Key_Return);
    // Typed over and undone.
    QTest::keyClicks(input, QStringLiteral("X"));
    ASSERT_EQ(input->text(), QStringLiteral("X"));
    // Undo brings the reply back as an edit of the user's, yet it must still count as a reply.
    QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(input->text(), reply);
    QTest::keyClick(input, Qt::Key_Return);

    typeOn(QStringLiteral("EDITALLPROFILES"));
    ASSERT_EQ(input->text(), QStringLiteral("OK"));
    // Lowered by hand, so a second run of the keyword would show as true.
    gEditAllProfiles = false;
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_FALSE(gEditAllProfiles) << "the keyword does not run again";

    stubOpener(QStringLiteral("frmBridgeEvents"));
    enter(QStringLiteral("BREVENT"));
    ASSERT_EQ(input->text(), QStringLiteral("BREVENT"));
    // BREVENT leaves itself in the line instead of a reply, so this Enter opens the window a
    // second time.
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(opened, (QStringList{"frmBridgeEvents", "frmBridgeEvents"}));

    EXPECT_EQ(linesUpToMarker(), QStringList());
    EXPECT_TRUE(gLoggingOn);
    // Neither the keywords nor their replies were stored, just the marker typed a line earlier.
    EXPECT_EQ(commandHistory().entries(), QStringList{"MARKER"});
    // Logging is still on here, so a reply sent to the device would have come back as traffic and
    // stood in the file.
    EXPECT_FALSE(logBytes().contains("Loggin on")) << "the reply never went out";
}

// Text pasted with Ctrl+V (or Shift+Insert) that holds a line break: the line ends at the break and
// what follows it is left out; nothing is sent before Enter, and two commands never join.
TEST_F(DiagnosticConsoleTest, APastedLineBreakEndsTheLine) {
    struct Case {
        const char* name;
        QString before;  // in the line, the caret at its end unless `caret` says otherwise
        int caret;
        QString pasted;
        QKeyCombination paste;
        QString shown;
    };
    // A caret of -1 leaves it where typing put it. In the fourth case it stands at 3 in "ro:5", so
    // "12" goes between "ro:" and "5" and gives "ro:125", while "ch:3" after the break is dropped.
    // In the last case nothing precedes the break, so the line stays empty and Enter sends an
    // empty line.
    const Case cases[] = {
        {"carriage return", {}, -1, QStringLiteral("VER\rST"), Qt::ControlModifier | Qt::Key_V, "VER"},
        {"line feed", {}, -1, QStringLiteral("VER\nST\n"), Qt::ControlModifier | Qt::Key_V, "VER"},
        {"both", {}, -1, QStringLiteral("PING\r\n"), Qt::ShiftModifier | Qt::Key_Insert, "PING"},
        {"into a typed line", QStringLiteral("ro:5"), 3, QStringLiteral("12\rch:3"),
         Qt::ControlModifier | Qt::Key_V, "ro:125"},
        {"a break first", {}, -1, QStringLiteral("\rST"), Qt::ControlModifier | Qt::Key_V, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for each case: the marker of the case before would otherwise end the wait in
        // linesUpToMarker() at once, with the old lines still in the list.
        sim.clearReceived();
        input->clear();
        QTest::keyClicks(input, c.before);
        if (c.caret >= 0)
            input->setCursorPosition(c.caret);
        QGuiApplication::clipboard()->setText(c.pasted);
        QTest::keyClick(input, c.paste.key(), c.paste.keyboardModifiers());
        EXPECT_EQ(input->text(), c.shown);
        EXPECT_EQ(sim.receivedLines(), QStringList()) << "nothing goes out before Enter";
        QTest::keyClick(input, Qt::Key_Return);
        EXPECT_EQ(linesUpToMarker(), QStringList{c.shown});
    }
}

TEST_F(DiagnosticConsoleTest, TypingAfterAKeywordReplacesItsReply) {
    makeDataFolder();
    typeOn(QStringLiteral("LOG ON"));
    EXPECT_EQ(input->text(), QStringLiteral("Loggin on. File:") + logPath());
    EXPECT_EQ(input->selectedText(), input->text()) << "the reply is selected";
    // The selected reply gives way to the first key. VER is an ordinary line, so it is sent and
    // the input line is emptied.
    typeOn(QStringLiteral("VER"));
    EXPECT_EQ(input->text(), QString());
    typeOn(QStringLiteral("LOG OFF"));
    EXPECT_EQ(input->text(), QStringLiteral("Logging Disabled."));
    // Had the reply stayed, the line would read "Logging Disabled.TZ4", which is no keyword and
    // would have gone to the device.
    typeOn(QStringLiteral("TZ4"));
    EXPECT_EQ(input->text(), QStringLiteral("OK")) << "the keyword ran";
    EXPECT_FALSE(gLoggingOn);
    EXPECT_EQ(linesUpToMarker(), QStringList{"VER"});
    EXPECT_FALSE(commandHistory().entries().contains(QStringLiteral("TZ4")));
}

TEST_F(DiagnosticConsoleTest, AReplyLeftByAClickOrTheOutputIsStillReplacedByTyping) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    typeOn(QStringLiteral("SONOS"));
    ASSERT_EQ(input->text(), QStringLiteral("OK"));
    // A click into the line puts the caret there; the reply still is not part of the next line.
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(input->width() - 4, input->height() / 2));
    typeOn(QStringLiteral("PING"));
    typeOn(QStringLiteral("DECODECAN"));
    ASSERT_EQ(input->text(), QStringLiteral("OK"));
    auto* output = window->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    QTest::mouseClick(output->viewport(), Qt::LeftButton);
    // The keys go to the output, which passes them on. The first one must both move the focus and
    // replace the "OK" in the input line.
    QTest::keyClicks(output, QStringLiteral("ro:5"));
    EXPECT_TRUE(input->hasFocus());
    EXPECT_EQ(input->text(), QStringLiteral("ro:5"));
    QTest::keyClick(input, Qt::Key_Return);
    // Once the user edits the reply it is the user's own line.
    typeOn(QStringLiteral("maptoggles"));
    // End drops the selection and Backspace turns "OK" into "O". With N typed behind it the line
    // is "ON", which is sent like any other.
    QTest::keyClick(input, Qt::Key_End);
    QTest::keyClick(input, Qt::Key_Backspace);
    typeOn(QStringLiteral("N"));
    EXPECT_EQ(linesUpToMarker(), (QStringList{"PING", "ro:5", "ON"}));
}

TEST_F(DiagnosticConsoleTest, WindowKeywordsOpenTheirWindowsByName) {
    for (const char* name :
         {"frmHolidayDiag", "CFL", "frmKiv4Opt", "frmBridgeEvents", "frmBridgeMap", "frmKVCUB485"})
        stubOpener(QString::fromLatin1(name));
    // Half of these keywords answer "OK"; the others leave the typed word in the line, in the case
    // it was typed.
    const struct {
        const char* typed;
        const char* reply;
    } cases[] = {{"MKHOLIDAY", "OK"},    {"cfl", "OK"},      {"KIV4", "OK"},
                 {"BREVENT", "BREVENT"}, {"brmap", "brmap"}, {"BLINDS", "BLINDS"}};
    for (const auto& c : cases) {
        enter(QString::fromLatin1(c.typed));
        EXPECT_EQ(input->text(), QString::fromLatin1(c.reply)) << c.typed;
    }
    EXPECT_EQ(opened, (QStringList{"frmHolidayDiag", "CFL", "frmKiv4Opt", "frmBridgeEvents", "frmBridgeMap",
                                   "frmKVCUB485"}));
    // No stub is set for this one, so the real window opens.
    enter(QStringLiteral("WEBUPGRADE"));
    EXPECT_TRUE(WindowRegistry::loaded<WebUpgradeWindow>()->isVisible());
    EXPECT_EQ(input->text(), QStringLiteral("WEBUPGRADE"));
    EXPECT_EQ(linesUpToMarker(), QStringList());
}

TEST_F(DiagnosticConsoleTest, AWindowNotInTheProgramIsNamedPlainly) {
    enter(QStringLiteral("CFL"));
    EXPECT_EQ(input->text(), windowNotAvailableReply(QStringLiteral("CFL")));
    enter(QStringLiteral("BLINDS"));
    // The reply names the window behind the keyword, not the keyword typed.
    EXPECT_EQ(input->text(), QStringLiteral("Window not available: frmKVCUB485"));
    EXPECT_EQ(linesUpToMarker(), QStringList());
}

TEST_F(DiagnosticConsoleTest, BootloaderShowsTheFirmwareWindowAndMkhexOffersScramblingUnshown) {
    enter(QStringLiteral("MKHEX"));
    EXPECT_EQ(input->text(), QStringLiteral("OK"));
    auto* firmware = WindowRegistry::loaded<BootloaderWindow>();
    ASSERT_NE(firmware, nullptr);
    EXPECT_FALSE(firmware->isVisible());
    // A child of a window that is not shown is not visible in any case, so isVisible() would say
    // nothing here; isHidden() tells whether the button itself was hidden.
    EXPECT_FALSE(firmware->findChild<QPushButton*>(QStringLiteral("Command4"))->isHidden());
    enter(QStringLiteral("bootloader"));
    // The same window that MKHEX loaded is shown; no second one is made.
    EXPECT_TRUE(firmware->isVisible());
    EXPECT_EQ(input->text(), QStringLiteral("OK"));
}

// A typed command, the bytes it must leave in the device's memory and the reply expected in the
// input line.
struct BlockWriteCase {
    const char* typed;
    QByteArray bytes;
    const char* reply;
};

TEST_F(DiagnosticConsoleTest, ClockAdjustWritesTheTrimIntoBankThree) {
    // The seconds are rounded, and the second byte holds one less: 24 gives 23, which is 0x17, and
    // 1.5 becomes 2 and gives 0x01. 0.3 rounds to 0 and so counts as a reset, written as two 0xFF
    // bytes.
    const BlockWriteCase cases[] = {
        {"CLOCKADJUST 24", QByteArray("\x55\x17", 2), "Clock adjusted by -24seconds/day"},
        {"clockadjust 1.5", QByteArray("\x55\x01", 2), "Clock adjusted by -2seconds/day"},
        {"CLOCKADJUST 0", QByteArray("\xFF\xFF", 2), "Clock reset to no adjustment"},
        {"CLOCKADJUST 0.3", QByteArray("\xFF\xFF", 2), "Clock reset to no adjustment"}};
    for (const BlockWriteCase& c : cases) {
        // Zeros match none of the expected pairs, so a case passes only if its own write arrived.
        memory.setBytes(3, 0, QByteArray(2, '\0'));
        sim.clearReceived();
        enter(QString::fromLatin1(c.typed));
        EXPECT_EQ(input->text(), QString::fromLatin1(c.reply)) << c.typed;
        EXPECT_EQ(memory.bytes(3, 0, 2), c.bytes) << c.typed;
        // The third line the device receives names the block. value(2) gives an empty string if
        // fewer lines came, so the check fails instead of reading past the list.
        EXPECT_EQ(sim.receivedLines().value(2), QStringLiteral("BWRI 47,3")) << c.typed;
    }
}

TEST_F(DiagnosticConsoleTest, ClockAdjustOutOfRangeGivesTheUsageAndSendsNothing) {
    // However large the number, even beyond what can be held, it is above 24.
    for (const char* typed : {"CLOCKADJUST", "CLOCKADJUST 25", "CLOCKADJUST -1", "CLOCKADJUST 1e400",
                              "CLOCKADJUST -1e400", "CLOCKADJUST 99999999999999999999", "CLOCKADJUST 1e30"}) {
        enter(QString::fromLatin1(typed));
        EXPECT_EQ(input->text(), QStringLiteral("Usage: CLOCKADJUST <seconds per day(0..24)>")) << typed;
    }
    EXPECT_EQ(linesUpToMarker(), QStringList());
}

// An argument that is no number, or only starts with one, is refused with the usage: the bridge's trim
// is neither set to the number in front nor reset, and nothing goes to the interface.
TEST_F(DiagnosticConsoleTest, ClockAdjustWithAnArgumentThatIsNoNumberGivesTheUsageAndWritesNothing) {
    // The trim for 5 seconds a day, with 5 - 1 = 4 in the second byte. A reset would turn it into
    // two 0xFF bytes.
    memory.setBytes(3, 0, QByteArray("\x55\x04", 2));
    for (const char* typed : {"CLOCKADJUST 5abc", "CLOCKADJUST abc", "CLOCKADJUST ", "CLOCKADJUST 1 2",
                              "CLOCKADJUST 0x20", "clockadjust 7,5"}) {
        enter(QString::fromLatin1(typed));
        EXPECT_EQ(input->text(), QStringLiteral("Usage: CLOCKADJUST <seconds per day(0..24)>")) << typed;
    }
    // This is the check that covers "5abc": taken as 5 it would write the very bytes already
    // there, so the memory alone could not tell.
    EXPECT_EQ(linesUpToMarker(), QStringList());
    EXPECT_EQ(memory.bytes(3, 0, 2), QByteArray("\x55\x04", 2)) << "the trim set before stays";
    EXPECT_EQ(test::clippedTexts(window), QStringList());
}

TEST_F(DiagnosticConsoleTest, EraseBackupWritesOneZeroByteToTheMarkerBlock) {
    // Blocks are 64 bytes long, so block 30720 starts at byte 1966080. The second byte is set as
    // well, to show that just the first one is overwritten.
    memory.setBytes(0, qint64(30720) * 64, QByteArray("\xAA\xBB", 2));
    enter(QStringLiteral("ERASEBACKUP"));
    EXPECT_EQ(input->text(), QStringLiteral("Backup Image erased!"));
    EXPECT_EQ(memory.bytes(0, qint64(30720) * 64, 2), QByteArray("\x00\xBB", 2));
    EXPECT_EQ(memory.blocksWritten(0), QList<int>{30720});
}

TEST_F(DiagnosticConsoleTest, ADeviceThatWithholdsTheFinalOkGivesCommandFailed) {
    memory.withholdAcknowledgements(100);
    // Once a data line has been echoed without its "OK" nothing more comes until the program's next line:
    // each attempt only waits out its deadline, and a short silence lets it pass.
    auto dataLineNext = std::make_shared<bool>(false);
    sim.addCommandHandler([this, dataLineNext](const QString& line) -> std::optional<QString> {
        // exchange() hands back what the line before said and notes whether this one is a BWRI.
        // The line after a BWRI is thus taken as the data line and gets the short grace, and the
        // next command restores the normal one. Returning nullopt, the handler just watches and
        // answers nothing.
        const bool dataLine = std::exchange(*dataLineNext, line.startsWith(QLatin1StringView("BWRI")));
        env.clock.setGraceMs(dataLine ? kDeadlinesOnlyGraceMs : kGraceMs);
        return std::nullopt;
    });
    enter(QStringLiteral("ERASEBACKUP"));
    EXPECT_EQ(input->text(), QStringLiteral("Command failed!"));
    enter(QStringLiteral("CLOCKADJUST 5"));
    EXPECT_EQ(input->text(), QStringLiteral("Command failed!"));
}

TEST_F(DiagnosticConsoleTest, TheLogHoldsTheHeaderTheTrafficAsItPassedAndTheClosingLine) {
    makeDataFolder();
    gDatabasePath = QStringLiteral("/projects/hotel.kvd");
    enter(QStringLiteral("LOG ON"));
    EXPECT_EQ(input->text(), QStringLiteral("Loggin on. File:") + logPath());
    EXPECT_TRUE(gLoggingOn);
    enter(QStringLiteral("PING"));
    ASSERT_TRUE(waitFor([this] { return logBytes().contains("PONG\r\n>"); }, 10000));
    // Bytes above 0x7F that are not valid UTF-8 must reach the file unchanged.
    sim.emitRaw("caf\xE9 \x80>");
    ASSERT_TRUE(waitFor([this] { return logBytes().endsWith("\x80>"); }, 10000));
    enter(QStringLiteral("EDITALLPROFILES"));
    enter(QStringLiteral("LOG OFF"));
    EXPECT_EQ(input->text(), QStringLiteral("Logging Disabled."));
    EXPECT_FALSE(gLoggingOn);
    // TearDown does not reset the path, so it is cleared here, after the log has been closed.
    gDatabasePath.clear();

    const QByteArray log = logBytes();
    // The header has no blank between "at" and the time, while the closing line has one. Latin-1
    // turns each byte into one character, so the match works with the raw bytes in the log too.
    static const QRegularExpression header(QStringLiteral(
        "^# KIVO Log file created at\\d\\d:\\d\\d:\\d\\d (Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|"
        "Sunday) [A-Z][a-z]+ \\d\\d \\d{4}\r\n# Data file: /projects/hotel.kvd\r\n"));
    EXPECT_TRUE(header.match(QString::fromLatin1(log)).hasMatch()) << log.toStdString();
    const qsizetype trafficStart = log.indexOf("PING\r");
    ASSERT_GT(trafficStart, 0);
    // The device's echo of PING comes first, then its answer and the prompt. The closing line
    // follows the last byte directly, without a line break of its own.
    const QByteArray traffic = QByteArray("PING\r\r\nPONG\r\n>caf\xE9 \x80>") + "# KIVO Log file closed";
    EXPECT_EQ(log.mid(trafficStart, traffic.size()), traffic) << "exactly as it passed, nothing added";
    static const QRegularExpression closing(
        QStringLiteral("# KIVO Log file closed at \\d\\d:\\d\\d:\\d\\d [A-Za-z ]+ \\d\\d \\d{4}\r\n$"));
    EXPECT_TRUE(closing.match(QString::fromLatin1(log)).hasMatch()) << log.toStdString();
    EXPECT_FALSE(log.contains("EDITALLPROFILES")) << "keywords are not traffic";
    // The header and the closing line write "Log", so "LOG" in capitals could come only from a
    // typed keyword.
    EXPECT_FALSE(log.contains("LOG")) << "keywords are not traffic";
}

TEST_F(DiagnosticConsoleTest, ASecondLogOnKeepsTheFirstFileAndLogOffThenOnStartsANewOne) {
    makeDataFolder();
    enter(QStringLiteral("log on"));
    enter(QStringLiteral("FIRST"));
    enter(QStringLiteral("LOG ON"));
    EXPECT_EQ(input->text(), QStringLiteral("Logging already enabled."));
    ASSERT_TRUE(waitFor([this] { return logBytes().contains("FIRST\r"); }, 2000));
    // One header means that the second LOG ON neither started the file again nor wrote to it.
    EXPECT_EQ(logBytes().count("created at"), 1);
    enter(QStringLiteral("LOG OFF"));
    enter(QStringLiteral("LOG OFF"));
    EXPECT_EQ(input->text(), QStringLiteral("Logging not enabled!"));
    // The path is the same as before, so the new log replaces the old file and FIRST is gone.
    enter(QStringLiteral("LOG ON"));
    enter(QStringLiteral("SECOND"));
    // There is no wait after SECOND: the line has to be in the file by the time logging is closed.
    enter(QStringLiteral("LOG OFF"));
    const QByteArray log = logBytes();
    EXPECT_EQ(log.count("created at"), 1);
    EXPECT_FALSE(log.contains("FIRST"));
    EXPECT_TRUE(log.contains("SECOND\r"));
}

TEST_F(DiagnosticConsoleTest, ALogThatCannotBeCreatedLeavesLoggingOff) {
    // "Data" is a file, so nothing can be created in it (a read-only folder would not stop root).
    QFile blocker(env.programFolder.filePath(QStringLiteral("Data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    enter(QStringLiteral("LOG ON"));
    // The text in brackets is the system's own reason, here for a path that runs through a plain
    // file.
    EXPECT_EQ(input->text(),
              QStringLiteral("Log file could not be created: %1 (Not a directory)").arg(logPath()));
    EXPECT_FALSE(gLoggingOn);
    enter(QStringLiteral("LOG OFF"));
    EXPECT_EQ(input->text(), QStringLiteral("Logging not enabled!"));
}

// A log the disk stops taking (here a file-size limit) ends: the console says why, and the file keeps
// what it took.
TEST_F(DiagnosticConsoleTest, ALogTheDiskStopsTakingEndsAndTheConsoleSaysWhy) {
    makeDataFolder();
    enter(QStringLiteral("LOG ON"));
    ASSERT_TRUE(gLoggingOn);
    // Read before anything is sent, so it is the size of the header alone.
    const qint64 header = logBytes().size();
    const auto* output = window->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    ASSERT_NE(output, nullptr);
    {
        // Leaves room for two more bytes, fewer than the echo of PING needs. The limit ends with
        // this block, before the results are checked.
        const FileSizeLimit limit(header + 2);
        enter(QStringLiteral("PING"));
        ASSERT_TRUE(waitFor(
            [output] { return output->toPlainText().contains(QStringLiteral("logging has stopped")); },
            10000));
    }
    EXPECT_FALSE(gLoggingOn);
    EXPECT_TRUE(output->toPlainText().contains(
        QStringLiteral("[the log file %1 could not be written (File too large): logging has stopped]")
            .arg(logPath())))
        << output->toPlainText().toStdString();
    // The two bytes that still fitted are kept; the file is not cut back to the header.
    EXPECT_EQ(logBytes().size(), header + 2);
    // Logging has already ended by itself, so LOG OFF finds nothing to close.
    enter(QStringLiteral("LOG OFF"));
    EXPECT_EQ(input->text(), QStringLiteral("Logging not enabled!"));
}

}  // namespace
}  // namespace kestal::test
