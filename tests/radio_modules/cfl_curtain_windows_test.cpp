// The compact-fluorescent and curtain motor windows against the simulated installation: what each
// control puts on the wire, the option interlock, and the Update bytes with their pace.
#include "radio_modules_fixture.h"

#include "cfl_settings.h"
#include "common/clock.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "curtain_settings.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

using namespace kestal;

namespace {

// Drives the two option windows against a simulated module and compares what arrives there with
// expected text, next to plain tests of the functions that compute the bytes. A window test starts
// with open(), which loads the program, opens the window by name and empties the record of sent
// lines; it then clicks controls by object name and reads the result through lines(), writes(),
// expectSent() or memory(). Recorded lines pile up, so clearLines() separates one action's output
// from the next. The failure tests silence the simulation at its dat lines and expect the message
// held here.
const QString kCommFailure = QStringLiteral("Communication Failure.  Check COMM port and try again.");

class RadioOptionWindowsTest : public test::RadioModulesOverPty {
  protected:
    // Returns null when the program does not load, so each caller asserts on the result before it
    // uses the window. Pending events run before the record is emptied, so lines sent while the
    // window opens do not count as the test's own.
    QWidget* open(const QString& name) {
        if (!loadProgramOnComPort())
            return nullptr;
        EXPECT_TRUE(WindowRegistry::open(name));
        processPendingEvents();
        clearLines();
        return WindowRegistry::byName(name);
    }
    template <class W>
    static W* control(QWidget* window, const QString& name) {
        W* found = window->findChild<W*>(name);
        // The search needs both the name and the widget type to fit, so the right name on another
        // type also gives null. The check is non-fatal because GoogleTest's fatal assertions work
        // only in functions that return void.
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
};

// The low six bits hold 64 minus the slider value, smart start adds 64 and support adds 128.
// Slider 22 leaves 42, so support makes it 170 and smart start 106; slider 63 with both gives 1 +
// 64 + 128 = 193. Seconds fall as the slider rises, from 75 at 1 to 1 at 63.
TEST(CflSettings, SecondsAndByte) {
    struct Case {
        int slider;
        bool smartStart;
        bool support;
        int seconds;
        int byte;
    };
    const Case cases[] = {
        {1, false, false, 75, 63},  {63, true, true, 1, 193}, {22, false, true, 50, 170},
        {22, true, false, 50, 106}, {59, false, false, 6, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(radio::cflSeconds(c.slider), c.seconds) << c.slider;
        EXPECT_EQ(radio::cflByte(c.slider, c.smartStart, c.support), c.byte) << c.slider;
    }
    // The text form begins with a space, and the window test expects the same space in the tool
    // tip and the seconds box.
    EXPECT_EQ(radio::cflSecondsText(1), QStringLiteral(" 75"));
}

TEST_F(RadioOptionWindowsTest, CflWritesItsByteAndShowsSecondsOnlyOnRelease) {
    QWidget* cfl = open(QStringLiteral("CFL"));
    ASSERT_NE(cfl, nullptr);
    EXPECT_EQ(cfl->windowTitle(), QStringLiteral("Dimmable Compact Flourecent"));
    EXPECT_EQ(test::clippedTexts(cfl), QStringList());
    cfl->grab().save(QStringLiteral("/tmp/CFL.png"));
    auto* slider = control<QSlider>(cfl, QStringLiteral("Slider1"));
    auto* seconds = control<QLineEdit>(cfl, QStringLiteral("Text1"));
    EXPECT_EQ(slider->value(), 1);
    EXPECT_TRUE(seconds->text().isEmpty());

    click(cfl, QStringLiteral("Command1"));
    // Slider 1 with no option ticked gives 64 - 1 = 63, written to address 25.
    EXPECT_EQ(writes(), QStringList{QStringLiteral("25=63")});

    // Keys move the slider and its tool tip, not the seconds box.
    slider->setFocus();
    // Each key press moves the slider one step, so 21 presses take it from 1 to 22.
    for (int i = 0; i < 21; ++i)
        QTest::keyClick(slider, Qt::Key_Down);
    processPendingEvents();
    EXPECT_EQ(slider->value(), 22);
    EXPECT_EQ(slider->toolTip(), QStringLiteral(" 50 Seconds"));
    EXPECT_TRUE(seconds->text().isEmpty());
    // A release alone, with no press before it and a point outside the slider, fills the seconds
    // box from the current value. The slider must not jump to the pointer.
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(-50, -50));
    processPendingEvents();
    EXPECT_EQ(slider->value(), 22);
    EXPECT_EQ(seconds->text(), QStringLiteral(" 50"));

    // This box is the support option: it adds 128 to the 42 of slider 22, which gives 170. The
    // first write is still on record, so the lines are cleared before the second.
    click(cfl, QStringLiteral("Check1"));
    clearLines();
    click(cfl, QStringLiteral("Command1"));
    EXPECT_EQ(writes(), QStringList{QStringLiteral("25=170")});
    EXPECT_EQ(memory(radio::kCflAddress), 170);

    // With dat lines unanswered, the window must report the failure once and stay open for another
    // try.
    sim().setFault(sim::Fault::Silence, 0, -1, QStringLiteral("dat"));
    env.messages.clear();
    click(cfl, QStringLiteral("Command1"));
    EXPECT_EQ(env.messages.texts(), QStringList{kCommFailure});
    EXPECT_TRUE(cfl->isVisible());
}

TEST(CurtainSettings, LinesAndBytes) {
    EXPECT_EQ(radio::curtainMotorLine(6), QStringLiteral("SUBC 32,6\r\n"));
    // The flag adds 128 to the speed, so 10 becomes 138; without it the speed goes out unchanged.
    EXPECT_EQ(radio::curtainSpeedLine(10, true), QStringLiteral("SUBC 33,138\r\n"));
    EXPECT_EQ(radio::curtainSpeedLine(28, false), QStringLiteral("SUBC 33,28\r\n"));
    radio::CurtainOptions options;
    options.checked = {false, false, true, true};
    EXPECT_EQ(radio::curtainOptionsByte(options), 50);
    options.checked = {true, false, false, true};  // stop on changeover counts only with latching
    EXPECT_EQ(radio::curtainOptionsByte(options), 1);
    // Each mapping box is one bit, the first box the lowest, so boxes 0, 2 and 4 give 1 + 4 + 16 =
    // 21.
    EXPECT_EQ(radio::curtainMappingByte({true, false, true, false, true}), 21);
}

// The interlock after each click of a sequence: which boxes are checked and enabled, and the latch list.
TEST(CurtainSettings, InterlockSequences) {
    using radio::CurtainOptions;
    // The click is the index of the toggled box, and the arrays hold the state expected after it,
    // in the order disable buttons, momentary, latching, stop on changeover.
    struct Step {
        int click;
        std::array<bool, 4> checked;
        std::array<bool, 4> enabled;
        bool latchList;
    };
    struct Case {
        const char* name;
        QList<Step> steps;
    };
    // Unticking latching disables stop on changeover but leaves its tick in place. That is why the
    // options byte has to ignore this tick while latching is off.
    const Case cases[] = {
        {"momentary on and off",
         {{1, {false, true, false, false}, {false, true, false, false}, true},
          {1, {false, false, false, false}, {true, true, true, false}, false}}},
        {"latching enables stop on changeover",
         {{2, {false, false, true, false}, {false, false, true, true}, false},
          {3, {false, false, true, true}, {false, false, true, true}, false},
          {2, {false, false, false, true}, {true, true, true, false}, false}}},
        {"disable buttons locks the rest",
         {{0, {true, false, false, false}, {true, false, false, false}, false},
          {0, {false, false, false, false}, {true, true, true, false}, false}}},
    };
    for (const Case& c : cases) {
        // One options object runs through all steps of a case, so each later step starts from the
        // state the step before it left.
        CurtainOptions options;
        int n = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(std::string(c.name) + " step " + std::to_string(n++));
            // The box is flipped first, because the interlock works on the state after the click
            // and is told only which box changed.
            options.checked[step.click] = !options.checked[step.click];
            radio::applyCurtainInterlock(options, step.click);
            EXPECT_EQ(options.checked, step.checked);
            EXPECT_EQ(options.enabled, step.enabled);
            EXPECT_EQ(options.latchListEnabled, step.latchList);
        }
    }
    // Disable buttons while momentary is ticked (set from outside the clicks): momentary is cleared.
    CurtainOptions options;
    options.checked = {true, true, false, false};
    radio::applyCurtainInterlock(options, 0);
    // The outer parentheses keep the preprocessor from splitting the macro argument at the commas
    // inside the braces.
    EXPECT_EQ(options.checked, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_EQ(options.enabled, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_FALSE(options.latchListEnabled);
}

TEST_F(RadioOptionWindowsTest, CurtainButtonsAndSlidersSendTheirLines) {
    QWidget* curtain = open(QStringLiteral("frmKVCUB485"));
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(curtain->windowTitle(), QStringLiteral("KVCUB485"));
    EXPECT_EQ(test::clippedTexts(curtain), QStringList());
    curtain->grab().save(QStringLiteral("/tmp/frmKVCUB485.png"));
    EXPECT_FALSE(control<QComboBox>(curtain, QStringLiteral("Combo1"))->isEnabled());
    EXPECT_EQ(control<QComboBox>(curtain, QStringLiteral("Combo1"))->count(), 9);

    // Button index and motor code are different numbers: CmdSet_0 sends 6, CmdSet_4 sends 1 and
    // CmdSet_9 sends 254. The order of this table is therefore the mapping under test.
    const int codes[] = {6, 7, 2, 3, 1, 4, 5, 8, 9, 254};
    for (int i = 0; i < 10; ++i) {
        clearLines();
        click(curtain, QStringLiteral("CmdSet_%1").arg(i));
        expectSent(QStringLiteral("SUBC 32,%1\r\n").arg(codes[i]));
    }
    for (int i = 0; i < 2; ++i) {
        auto* slider = control<QSlider>(curtain, QStringLiteral("Slider2_%1").arg(i));
        clearLines();
        test::dragSlider(slider, 10);
        EXPECT_EQ(slider->toolTip(), QStringLiteral(" 10"));
        expectSent(QStringLiteral("SUBC 33,%1\r\n").arg(i ? 138 : 10));
        // A click that leaves the speed where it is sends nothing.
        clearLines();
        test::clickHandle(slider);
        expectSent(QString());
    }
}

TEST_F(RadioOptionWindowsTest, CurtainUpdateWritesThreeBytesOneSecondApart) {
    QWidget* curtain = open(QStringLiteral("frmKVCUB485"));
    ASSERT_NE(curtain, nullptr);
    // Stop on changeover is ticked while latching allows it, keeps its tick when latching goes
    // off, and counts again when latching returns. The clicks end with latching and stop on
    // changeover ticked, which makes the options byte 50.
    click(curtain, QStringLiteral("Check5_2"));
    click(curtain, QStringLiteral("Check5_3"));
    EXPECT_FALSE(control<QComboBox>(curtain, QStringLiteral("Combo1"))->isEnabled());
    EXPECT_FALSE(control<QLabel>(curtain, QStringLiteral("Label8"))->isEnabled());
    click(curtain, QStringLiteral("Check5_2"));
    click(curtain, QStringLiteral("Check5_1"));
    EXPECT_TRUE(control<QComboBox>(curtain, QStringLiteral("Combo1"))->isEnabled());
    // The list can be set while momentary keeps it enabled. Unticking momentary disables it again,
    // yet address 35 still receives 75, where an untouched window sends 0.
    control<QComboBox>(curtain, QStringLiteral("Combo1"))->setCurrentIndex(4);
    click(curtain, QStringLiteral("Check5_1"));
    click(curtain, QStringLiteral("Check5_2"));
    // Mapping boxes 1 and 4 give 2 + 16 = 18.
    click(curtain, QStringLiteral("chkMapOpt_1"));
    click(curtain, QStringLiteral("chkMapOpt_4"));

    QList<qint64> writtenAt;
    // Times are taken when the module's memory is written, so the gaps measured below lie between
    // completed writes.
    QObject::connect(&sim(), &sim::SimInstallation::moduleMemoryWritten, &sim(),
                     [&writtenAt](int, int) { writtenAt << kestal::clock().nowMs(); });
    clearLines();
    click(curtain, QStringLiteral("Command3"));
    EXPECT_EQ(writes(), (QStringList{"31=50", "35=75", "130=18"}));
    // This check is fatal because the lines after it index into the list.
    ASSERT_EQ(writtenAt.size(), 3);
    EXPECT_GE(writtenAt[1] - writtenAt[0], 1000);
    EXPECT_LT(writtenAt[1] - writtenAt[0], 1200);
    EXPECT_GE(writtenAt[2] - writtenAt[1], 1000);
    EXPECT_LT(writtenAt[2] - writtenAt[1], 1200);
    EXPECT_EQ(memory(radio::kCurtainMappingAddress), 18);
    EXPECT_TRUE(env.messages.texts().isEmpty());
}

TEST_F(RadioOptionWindowsTest, ASilentInterfaceStopsTheCurtainUpdateWithOneMessage) {
    QWidget* curtain = open(QStringLiteral("frmKVCUB485"));
    ASSERT_NE(curtain, nullptr);
    sim().setFault(sim::Fault::Silence, 0, -1, QStringLiteral("dat"));
    click(curtain, QStringLiteral("Command3"));
    // The failed first byte ends the update, so no address line for 35 follows. The module has
    // taken nothing yet, and only the plain failure message appears.
    EXPECT_EQ(lines(), (QStringList{"add: 31", "dat: 0"}));
    EXPECT_EQ(env.messages.texts(), QStringList{kCommFailure});
    EXPECT_TRUE(curtain->isEnabled());
}

// Once its first byte is in, a cut leaves the module with part of the new settings, and the update
// says so after its message.
TEST_F(RadioOptionWindowsTest,
       AnInterfaceThatFallsSilentAfterTheFirstByteSaysTheModuleHoldsPartOfTheSettings) {
    QWidget* curtain = open(QStringLiteral("frmKVCUB485"));
    ASSERT_NE(curtain, nullptr);
    // The two faults apply in turn: the first lets one dat line through as normal, the second
    // silences those after it. The byte for address 31 arrives and the one for 35 gets no answer.
    sim().setFault(sim::Fault::None, 0, 1, QStringLiteral("dat"));
    sim().setFault(sim::Fault::Silence, 0, -1, QStringLiteral("dat"));
    click(curtain, QStringLiteral("Command3"));
    EXPECT_EQ(lines(), (QStringList{"add: 31", "dat: 0", "add: 35", "dat: 0"}));
    EXPECT_EQ(env.messages.texts(),
              (QStringList{kCommFailure,
                           "The module holds a partial upload of the curtain settings.  Please repeat the "
                           "upload."}));
    // The window must be usable again after the failure, since the message asks the user to repeat
    // the upload.
    EXPECT_TRUE(curtain->isEnabled());
}

}  // namespace
