// The four-channel module's service windows against the simulated installation: the options' bytes
// and rules, and the soak test with the module's reports on a second pty.
#include "common/settings.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "kiv4_options_window.h"
#include "kiv4_settings.h"
#include "kiv4_test_window.h"
#include "link/link_state.h"
#include "service_windows_fixture.h"
#include "sim_write_reporter.h"
#include "support/clipped_text.h"
#include "support/socat_pair.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>

using namespace kestal;

namespace {

// Drives two service windows through their named controls and compares the lines the simulated
// interface received and the messages shown. A test opens its window through the registry, with
// room 7 and channel entry 2 loaded first, then clicks and reads the records. One module write
// shows up as two lines, "add: n" for the memory address and "dat: v" for the value. The soak
// tests add a way back: a reporter tied to the same simulation sends lines over a second pty, and
// the window compares them with what it wrote. Records pile up, so tests clear them before
// comparing a later step.
constexpr int kRoom = 7;
constexpr int kChannelEntry = 2;
const QString kOptions = QStringLiteral("frmKiv4Opt");
const QString kTest = QStringLiteral("KIV4Test");

class Kiv4OptionsTest : public test::ServiceWindowsFixture {
  protected:
    // The address is loaded before the window opens, since the window shows it in Text1. The wait
    // for activation gives up after a second without failing the test, and a window that was not
    // found comes back as null, so callers assert on the result before they click anything.
    QWidget* open() {
        loadAt(kRoom, kChannelEntry);
        EXPECT_TRUE(WindowRegistry::open(kOptions));
        QWidget* options = window(kOptions);
        if (options)
            waitFor([options] { return options->isActiveWindow(); }, 1000);
        processPendingEvents();
        return options;
    }
    static QRadioButton* option(const QString& name) { return control<QRadioButton>(kOptions, name); }
    static QCheckBox* box(const QString& name) { return control<QCheckBox>(kOptions, name); }
    static void clickOption(const QString& name) { click(kOptions, name); }
};

TEST_F(Kiv4OptionsTest, OpensByNameWithItsControlsAndTheCurrentSelection) {
    QWidget* options = open();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->windowTitle(), QStringLiteral("KIV4 Options"));
    EXPECT_EQ(option(QStringLiteral("Option1_0"))->text(), QStringLiteral("1-10V "));
    EXPECT_EQ(option(QStringLiteral("optDimMode_1"))->toolTip(),
              QStringLiteral("Use for inductive loads e.g. wire wound transformers"));
    EXPECT_EQ(box(QStringLiteral("Check1"))->toolTip(),
              QStringLiteral("Normally the Profile is disabled for DALI and DSI modes"));
    for (const char* frame : {"Frame1", "Frame2", "frmDimMode", "frmRelay"})
        EXPECT_NE(options->findChild<QWidget*>(QString::fromLatin1(frame)), nullptr) << frame;
    // Its frame shares the relay window's name; only windows count in lookups by name.
    EXPECT_EQ(WindowRegistry::byName(QStringLiteral("frmRelay")), nullptr);
    // With the constants above the text reads "House:1 Room:7 Channel:2", which shows that the
    // window took over the address given to loadAt.
    auto* text1 = control<QLineEdit>(kOptions, QStringLiteral("Text1"));
    EXPECT_EQ(text1->text(), QStringLiteral("House:1 Room:%1 Channel:%2").arg(kRoom).arg(kChannelEntry));
    EXPECT_EQ(text1->toolTip(), QStringLiteral("\"Edit these values in the Kivo Panel"));
    // While Check1 is clear, the profile options show a choice but cannot be clicked: Option2_0 is
    // checked and disabled at once.
    EXPECT_TRUE(option(QStringLiteral("Option1_0"))->isChecked());
    EXPECT_TRUE(option(QStringLiteral("Option2_0"))->isChecked());
    EXPECT_FALSE(option(QStringLiteral("Option2_0"))->isEnabled());
    EXPECT_FALSE(box(QStringLiteral("Check1"))->isChecked());
    EXPECT_EQ(test::clippedTexts(options), QStringList());
    options->grab().save(QStringLiteral("/tmp/frmKiv4Opt.png"));
}

// The interface choice moves the profile choice even while the profile options are disabled.
// Option1_0 selects Option2_0, and the other two interfaces select Option2_1. Check1 governs only
// whether the user may overrule that, so it is toggled both ways at the end.
TEST_F(Kiv4OptionsTest, InterfaceChoosesTheProfileAndChangeProfileEnablesIt) {
    ASSERT_NE(open(), nullptr);
    clickOption(QStringLiteral("Option1_1"));
    EXPECT_TRUE(option(QStringLiteral("Option2_1"))->isChecked()) << "DALI: Disable";
    clickOption(QStringLiteral("Option1_0"));
    EXPECT_TRUE(option(QStringLiteral("Option2_0"))->isChecked()) << "1-10V: Enable";
    clickOption(QStringLiteral("Option1_2"));
    EXPECT_TRUE(option(QStringLiteral("Option2_1"))->isChecked()) << "DSI: Disable";
    EXPECT_FALSE(option(QStringLiteral("Option2_1"))->isEnabled());
    click(kOptions, QStringLiteral("Check1"));
    EXPECT_TRUE(option(QStringLiteral("Option2_0"))->isEnabled());
    EXPECT_TRUE(option(QStringLiteral("Option2_1"))->isEnabled());
    click(kOptions, QStringLiteral("Check1"));
    EXPECT_FALSE(option(QStringLiteral("Option2_0"))->isEnabled());
}

// The byte for address 20 is a sum, and the cases fit these parts: relay inhibit 128, Option1_1
// 64, Option1_2 32, optDimMode_0 2, optDimMode_1 1, and 0 for the rest. The second case is thus
// 128 + 64 + 2 = 194. Address 26 is written only with Check1 ticked, as 1 for Option2_0 and 0 for
// Option2_1.
TEST_F(Kiv4OptionsTest, UpdateWritesTheModeByteAndTheProfileSwitchWhenAskedFor) {
    ASSERT_NE(open(), nullptr);
    struct Case {
        const char* dimMode;  // nullptr: none chosen
        const char* interfaceOption;
        bool relayInhibit;
        bool changeProfile;
        const char* profileOption;
        QStringList lines;
    };
    // The cases share one window and its state carries over, so their order counts. The case with
    // no dimming mode must come first, because a later case has no step that clears a mode once it
    // is chosen.
    const Case cases[] = {
        {nullptr, "Option1_0", false, false, nullptr, {"add: 20", "dat: 0"}},
        {"optDimMode_0", "Option1_1", true, false, nullptr, {"add: 20", "dat: 194"}},
        {"optDimMode_1", "Option1_2", false, true, nullptr, {"add: 20", "dat: 33", "add: 26", "dat: 0"}},
        {"optDimMode_2", "Option1_2", true, true, "Option2_0", {"add: 20", "dat: 160", "add: 26", "dat: 1"}},
        {"optDimMode_0", "Option1_0", false, true, "Option2_1", {"add: 20", "dat: 2", "add: 26", "dat: 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(QLatin1Char(' ')).toStdString());
        if (c.dimMode)
            clickOption(QString::fromLatin1(c.dimMode));
        // The interface is clicked before the profile option because it resets the profile choice.
        // In the fourth case Option1_2 selects Option2_1, and the later click on Option2_0 turns
        // the byte at address 26 into 1.
        clickOption(QString::fromLatin1(c.interfaceOption));
        box(QStringLiteral("chkRelayInhibit"))->setChecked(c.relayInhibit);
        // A click toggles the box, so it is clicked only when its state differs from the wanted
        // one. It must be ticked before a profile option is clicked, as those are disabled without
        // it.
        if (box(QStringLiteral("Check1"))->isChecked() != c.changeProfile)
            click(kOptions, QStringLiteral("Check1"));
        if (c.profileOption)
            clickOption(QString::fromLatin1(c.profileOption));
        // Cleared after the choices are made, so that the comparison covers the update alone.
        cable.sim.clearReceived();
        env.messages.clear();
        click(kOptions, QStringLiteral("cmdUpdate"));
        EXPECT_EQ(lines(), c.lines);
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_EQ(env.messages.shown()[0].text, QStringLiteral("Settings updated"));
        EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Information"));
        EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Information);
    }
    // The last case left 2 in the module's memory, so the byte was stored there as well as sent.
    EXPECT_EQ(cable.sim.moduleMemory(kRoom, kChannelEntry, 20), 2);
}

TEST_F(Kiv4OptionsTest, AFailedWriteSkipsTheProfileAndTheConfirmation) {
    ASSERT_NE(open(), nullptr);
    // Check1 is ticked so that a profile write would follow a good mode write. The data line goes
    // unanswered, and neither "add: 26" nor the "Settings updated" message may appear after it.
    click(kOptions, QStringLiteral("Check1"));
    cable.sim.setFault(sim::Fault::Silence, 0, -1, QStringLiteral("dat"));
    click(kOptions, QStringLiteral("cmdUpdate"));
    EXPECT_EQ(lines(), (QStringList{"add: 20", "dat: 0"}));
    EXPECT_EQ(env.messages.texts(),
              QStringList{QStringLiteral("Communication Failure.  Check COMM port and try again.")});
}

// The soak test: the module's reports come on the test port, COM4 unless the setting names another.
class Kiv4SoakTest : public test::ServiceWindowsFixture {
  protected:
    // Deliberately not 4: only this port is mapped to the pty, so the reports arrive only if the
    // window reads the setting.
    static constexpr int kTestPort = 6;

    Kiv4SoakTest() {
        // Reports travel through socat: a busy machine may hold one back beyond the usual grace.
        env.clock.setGraceMs(200);
        // The setting and the port mapping are in place before a test opens the window. The
        // reporter holds the device end of the pty, and the window opens the program end as COM6.
        setSetting(QString::fromLatin1(kSoakTestPortSetting), kTestPort);
        env.mapCommPort(kTestPort, testPort.programSide());
        reporter = std::make_unique<sim::SimWriteReporter>(cable.sim, testPort.deviceSide());
    }
    void SetUp() override {
        // Checked here and not in the constructor, where GoogleTest's fatal assertions cannot be
        // used. A failure here also keeps the test body from running.
        ASSERT_TRUE(testPort.isReady());
        ASSERT_TRUE(reporter->isOpen());
    }
    Kiv4TestWindow* open() {
        loadAt(kRoom, kChannelEntry);
        EXPECT_TRUE(WindowRegistry::open(kTest));
        processPendingEvents();
        return qobject_cast<Kiv4TestWindow*>(window(kTest));
    }
    // Stops the run from the module's side once it has seen `writes` data lines in all.
    void stopAfter(int writes) {
        // The count runs on over all runs of a test, so the argument is a total: 70 and then 73
        // lets the second run make three writes.
        stopAt_ = writes;
        if (stopping_)
            return;
        // The handler is added once per test. A second one would count each data line twice and
        // stop the run too early.
        stopping_ = true;
        cable.sim.addCommandHandler([this](const QString& line) -> std::optional<QString> {
            // The equality gives a single click per target. The click is queued for the event loop
            // because this handler runs while a line is still being handled, and Command1 stops a
            // run that is under way.
            if (line.startsWith(QStringLiteral("dat")) && ++dataLines_ == stopAt_)
                QTimer::singleShot(0, [] { click(kTest, QStringLiteral("Command1")); });
            return std::nullopt;
        });
    }
    static QString text(const char* name) {
        return control<QLineEdit>(kTest, QString::fromLatin1(name))->text();
    }
    static QString caption() { return control<QAbstractButton>(kTest, QStringLiteral("Command1"))->text(); }

    // The reporter is declared after the pty, so it is destroyed first, while its device end still
    // exists.
    test::SocatPair testPort;
    std::unique_ptr<sim::SimWriteReporter> reporter;

  private:
    bool stopping_ = false;
    int stopAt_ = 0;
    int dataLines_ = 0;
};

TEST(Kiv4SoakReport, LineAndCheck) {
    // Address and value are padded to three digits. A report matches when it begins with the full
    // expected line: text after it is accepted, but an empty or shortened report is not.
    EXPECT_EQ(soakReportLine(64, 0), QStringLiteral("005:064:000:011"));
    EXPECT_EQ(soakReportLine(127, 255), QStringLiteral("005:127:255:011"));
    EXPECT_TRUE(soakReportMatches(QStringLiteral("005:127:255:011 and more"), 127, 255));
    EXPECT_FALSE(soakReportMatches(QString(), 127, 255));
    EXPECT_FALSE(soakReportMatches(QStringLiteral("005:127:255:01"), 127, 255));
}

TEST_F(Kiv4SoakTest, AStoppedRunChecksEveryCellAndTheNextRunGoesOn) {
    Kiv4TestWindow* soak = open();
    ASSERT_NE(soak, nullptr);
    EXPECT_EQ(soak->windowTitle(), QStringLiteral("Form1"));
    EXPECT_EQ(caption(), QStringLiteral("Command1"));
    EXPECT_EQ(text("Text2"), QStringLiteral("Text2"));
    EXPECT_EQ(test::clippedTexts(soak), QStringList());
    soak->grab().save(QStringLiteral("/tmp/KIV4Test.png"));

    // A pass writes one value to addresses 64 to 127, which makes 64 writes. The 70th write is
    // therefore the sixth of the second pass: address 69, value 1. That gives ProgressBar2 its 1
    // and ProgressBar1 its 5, counted from address 64.
    stopAfter(70);
    const qint64 start = env.clock.nowMs();
    click(kTest, QStringLiteral("Command1"));
    waitFor([soak] { return !soak->isRunning(); }, 60000);
    // All 70 cells together take less time than one report may, so no cell can have waited for its
    // timeout.
    EXPECT_LT(env.clock.nowMs() - start, kSoakReportTimeoutMs) << "a cell goes on once its report is read";
    EXPECT_EQ(caption(), QStringLiteral("Stopped"));
    EXPECT_EQ(env.messages.texts(), QStringList()) << "every report matched";
    EXPECT_EQ(text("Text2"), QStringLiteral(" 70"));
    EXPECT_EQ(text("Text1"), QStringLiteral("005:069:001:011 = 005:069:001:011"));
    EXPECT_EQ(control<QProgressBar>(kTest, QStringLiteral("ProgressBar2"))->value(), 1);
    EXPECT_EQ(control<QProgressBar>(kTest, QStringLiteral("ProgressBar1"))->value(), 5);
    EXPECT_TRUE(soak->isTestPortOpen()) << "a stop leaves the port open";
    const QStringList first = lines();
    EXPECT_EQ(first.mid(0, 4), (QStringList{"add: 64", "dat: 0", "add: 65", "dat: 0"}));
    // The first pass takes up 64 times two lines, so the second pass begins at index 128.
    EXPECT_EQ(first.mid(128, 2), (QStringList{"add: 64", "dat: 1"}));

    cable.sim.clearReceived();
    stopAfter(73);
    click(kTest, QStringLiteral("Command1"));
    waitFor([soak] { return !soak->isRunning(); }, 60000);
    EXPECT_EQ(lines().mid(0, 2), (QStringList{"add: 64", "dat: 0"})) << "a new run starts again";
    EXPECT_EQ(text("Text2"), QStringLiteral(" 73")) << "the count goes on";
    EXPECT_EQ(env.messages.texts(), QStringList());
}

TEST_F(Kiv4SoakTest, AWrongOrLateReportFailsOnlyItsCell) {
    Kiv4TestWindow* soak = open();
    ASSERT_NE(soak, nullptr);
    QString late;
    // Address 66 gets a report with the wrong value and 68 gets none. The report for 68 then
    // arrives ahead of the one for 69, and cell 69 must still pass, so a stale line in front of
    // the right one does no harm.
    reporter->setReportRule([&late](int address, int value) -> std::optional<QString> {
        const QString line = sim::SimWriteReporter::reportLine(address, value);
        if (address == 66)
            return QStringLiteral("005:066:009:011");
        if (address == 68) {
            late = line;  // held back until the next write
            return std::nullopt;
        }
        if (!late.isEmpty()) {
            const QString both = late + QStringLiteral("\r\n") + line;
            late.clear();
            return both;
        }
        return line;
    });
    QStringList cells;
    // Text1 is copied while the message is up, because the following cells overwrite it.
    env.messages.onShow = [&cells](const MessageRequest&) { cells << text("Text1"); };
    stopAfter(8);
    click(kTest, QStringLiteral("Command1"));
    waitFor([soak] { return !soak->isRunning(); }, 60000);
    // Cell 68 has nothing after the equals sign, as no report came within its time. The run goes
    // on after both messages and ends with the eighth write, at address 71.
    EXPECT_EQ(cells, (QStringList{"005:066:000:011 = 005:066:009:011", "005:068:000:011 = "}));
    ASSERT_EQ(env.messages.shown().size(), 2);
    EXPECT_EQ(env.messages.shown()[0].text, QStringLiteral("Comm error!"));
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Trouble"));
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::None);
    EXPECT_EQ(env.messages.shown()[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(text("Text1"), QStringLiteral("005:071:000:011 = 005:071:000:011"));
}

TEST_F(Kiv4SoakTest, ASilentInterfaceEndsTheRunWithOneMessage) {
    Kiv4TestWindow* soak = open();
    ASSERT_NE(soak, nullptr);
    // No stop is arranged, because the first unanswered line has to end the run by itself. The
    // data line for address 64 is not sent, and no "Comm error!" follows the failure message.
    cable.sim.setFault(sim::Fault::Silence);
    click(kTest, QStringLiteral("Command1"));
    waitFor([soak] { return !soak->isRunning(); }, 60000);
    EXPECT_EQ(env.messages.texts(),
              QStringList{QStringLiteral("Communication Failure.  Check COMM port and try again.")});
    EXPECT_EQ(caption(), QStringLiteral("Stopped"));
    EXPECT_EQ(lines(), QStringList{"add: 64"});
}

TEST_F(Kiv4SoakTest, APortThatCannotOpenStopsTheTest) {
    // Replaces the mapping made in the constructor, and must come before the click that opens the
    // port. The refusal is known as soon as the click returns, before a line goes to the module.
    env.mapCommPort(kTestPort, programFile(QStringLiteral("no-such-port")));
    Kiv4TestWindow* soak = open();
    ASSERT_NE(soak, nullptr);
    click(kTest, QStringLiteral("Command1"));
    EXPECT_FALSE(soak->isRunning());
    EXPECT_EQ(caption(), QStringLiteral("Stopped"));
    EXPECT_EQ(env.messages.texts(), QStringList{QStringLiteral("The soak test port COM6 cannot be opened.")});
    EXPECT_EQ(lines(), QStringList());
}

}  // namespace
