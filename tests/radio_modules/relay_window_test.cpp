// The relay module window against the simulated installation behind the program's COM port (a pty): the
// exact lines of the relay switches, timeouts and changeover, the option interlock and the bytes Update
// and Default Values leave in the addressed module, the wiring examples and Help.
#include "radio_modules_fixture.h"

#include "common/help.h"
#include "common/twips.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/uploading_dialog.h"
#include "relay_window.h"
#include "shell/control_panel.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace kestal;
using radio::RelayWindow;

namespace {

// Differs from a plain default so that the window's address and the simulator's module can be seen
// to follow the main window.
constexpr int kRoom = 12;
// Message texts are compared exactly, including the double blank after the full stop.
const QString kCommFailure = QStringLiteral("Communication Failure.  Check COMM port and try again.");
const QString kUploadingCheck = QStringLiteral(
    "Before continuing, ensure that all units are powered and the receivers have been set to "
    "their correct room addresses");

// Drives the real window by its control names. A test calls open() first, since the helpers look
// the window up in the registry and need it to be loaded.
class RelayWindowTest : public test::RadioModulesOverPty {
  protected:
    // The room is set before the menu runs because the window takes its address from the main
    // window when it opens. Lines and messages are cleared last, so a test sees just what it
    // causes itself. Returns null if the COM port can't be opened or the window isn't loaded.
    RelayWindow* open() {
        if (!loadProgramOnComPort())
            return nullptr;
        loadedControlPanel()->setRoomText(QString::number(kRoom));
        processPendingEvents();
        runMenu(QStringLiteral("mnuRelay"));
        RelayWindow* relay = window();
        // Many checks depend on which box has the focus, and Qt delivers focus changes properly
        // only in the active window, so the helper gives it up to a second to become so.
        if (relay)
            waitFor([relay] { return QGuiApplication::focusWindow() == relay->windowHandle(); }, 1000);
        processPendingEvents();
        clearLines();
        env.messages.clear();
        return relay;
    }
    static RelayWindow* window() { return WindowRegistry::loaded<RelayWindow>(); }
    template <class W>
    static W* control(const QString& name) {
        // A missing control is recorded as a failure but null is still returned, so a caller that
        // uses the result at once must know the name exists.
        W* found = window()->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // A click on a button, or on a check box's box (its caption may end well before the control does).
    static void press(const QString& button) {
        auto* target = control<QAbstractButton>(button);
        ASSERT_NE(target, nullptr);
        if (qobject_cast<QCheckBox*>(target))
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(8, target->height() / 2));
        else
            QTest::mouseClick(target, Qt::LeftButton);
        processPendingEvents();
    }
    // Types into a box and presses Enter.
    static void enter(const QString& box, const QString& text) {
        auto* edit = control<QLineEdit>(box);
        // Focus comes first, so that leaving another box is dealt with before the typing and the
        // Enter that follow.
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        processPendingEvents();
    }
    // A click on a tab of the strip.
    static void chooseTab(int index) {
        auto* strip = control<QTabBar>(QStringLiteral("TabStrip1"));
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(index).center());
        processPendingEvents();
    }
    // Sizes are given in twips and converted the same way as the window's own, so the check holds
    // at another screen resolution.
    static bool isWidth(int twips) { return window()->width() == twipsToPixels(twips); }
    // Saves a picture for a person to look at. The result of saving is not checked, so no test
    // depends on it.
    static void shoot(const QString& name) { window()->grab().save(QStringLiteral("/tmp/%1.png").arg(name)); }
    static QStringList visibleFrames() {
        // The names come out in this fixed order, which lets tests compare the result as a list.
        QStringList shown;
        for (const char* name :
             {"Frame1_0", "Frame1_1", "Frame1_2", "Frame2_0", "Frame2_1", "Frame2_2", "Frame3"})
            if (control<QGroupBox>(QString::fromLatin1(name))->isVisible())
                shown << QString::fromLatin1(name);
        return shown;
    }
};

TEST_F(RelayWindowTest, OpensOnTheMainWindowsAddressWithItsStartingState) {
    // Opening must show the starting state without sending anything to the module.
    RelayWindow* relay = open();
    ASSERT_NE(relay, nullptr);
    EXPECT_EQ(relay->objectName(), QStringLiteral("frmRelay"));
    EXPECT_EQ(relay->windowTitle(), QStringLiteral("Relay Module Setup"));
    EXPECT_TRUE(isWidth(6180));
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("Text3"))->text(), QStringLiteral("50"));
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("Text2"))->text(),
              QStringLiteral("House:1 Room:12 Channel:ALL"));
    EXPECT_EQ(visibleFrames(), (QStringList{"Frame1_0", "Frame1_1", "Frame1_2"}));
    auto* combo = control<QComboBox>(QStringLiteral("Combo1"));
    EXPECT_EQ(combo->count(), 9);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Don't Latch"));
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_FALSE(control<QLabel>(QStringLiteral("Label8"))->isEnabled());
    EXPECT_FALSE(control<QLabel>(QStringLiteral("Label2"))->isVisible());
    EXPECT_EQ(relay->wiringGroups(), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(control<QCheckBox>(QStringLiteral("Check1_%1").arg(i))->text(), QStringLiteral("OFF"));
        EXPECT_FALSE(control<QLineEdit>(QStringLiteral("Text1_%1").arg(i))->isEnabled());
        EXPECT_EQ(control<QLineEdit>(QStringLiteral("Text1_%1").arg(i))->text(), QStringLiteral("60.0"));
        // A negative offset draws the contact open; a relay that is on has +240.
        EXPECT_EQ(relay->contactEndOffset(i), -240);
    }
    // The first and last fade relay boxes start ticked. Together they make the 132 that Update
    // sends later when nothing else is chosen.
    const bool fadeRelays[] = {true, false, false, true};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(control<QCheckBox>(QStringLiteral("Check4_%1").arg(i))->isChecked(), fadeRelays[i]) << i;
        EXPECT_FALSE(control<QCheckBox>(QStringLiteral("Check5_%1").arg(i))->isChecked());
        EXPECT_TRUE(control<QCheckBox>(QStringLiteral("Check5_%1").arg(i))->isEnabled());
    }
    // Waits before it answers, so a line still on its way would be caught.
    EXPECT_TRUE(sent().isEmpty());

    // Each tab shows its frames; every caption fits on each.
    const QStringList tabs[] = {
        {"Frame1_0", "Frame1_1", "Frame1_2"}, {"Frame2_0", "Frame2_1", "Frame2_2"}, {"Frame3"}};
    auto* tabStrip = control<QTabBar>(QStringLiteral("TabStrip1"));
    // The window opens on tab 0, so that one comes last: this way each step is a real change of
    // tab.
    for (int tab : {1, 2, 0}) {
        tabStrip->setCurrentIndex(tab);
        processPendingEvents();
        EXPECT_EQ(visibleFrames(), tabs[tab]) << tab;
        EXPECT_EQ(test::clippedTexts(relay), QStringList()) << tab;
        shoot(QStringLiteral("frmRelay_tab%1").arg(tab + 1));
    }
    EXPECT_TRUE(sent().isEmpty());
}

// Each click sends the state of both relays, not just of the one that changed.
TEST_F(RelayWindowTest, RelaySwitchesSendTheirStateAndOfferStore) {
    RelayWindow* relay = open();
    ASSERT_NE(relay, nullptr);
    auto* store = loadedControlPanel()->findChild<QPushButton*>(QStringLiteral("Command9"));
    ASSERT_NE(store, nullptr);
    // Store is hidden until a relay has been switched.
    EXPECT_FALSE(store->isVisible());
    struct Step {
        int relay;
        const char* line;
        int level;
    };
    // Relay A counts 64 and relay B 128: A on gives 64, B joining gives 192, A off leaves 128 and
    // B off gives 0.
    const Step steps[] = {
        {0, "lev: 64\r", 64}, {1, "lev: 192\r", 192}, {0, "lev: 128\r", 128}, {1, "lev: 0\r", 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        clearLines();
        press(QStringLiteral("Check1_%1").arg(step.relay));
        expectSent(QString::fromLatin1(step.line));
        // The window is addressed to all channels, so channel 1 of the room must have taken the
        // level.
        EXPECT_EQ(sim().moduleLevel(kRoom, 1), step.level);
        const bool on = control<QCheckBox>(QStringLiteral("Check1_%1").arg(step.relay))->isChecked();
        EXPECT_EQ(control<QCheckBox>(QStringLiteral("Check1_%1").arg(step.relay))->text(),
                  on ? QStringLiteral("ON") : QStringLiteral("OFF"));
        EXPECT_EQ(relay->contactEndOffset(step.relay), on ? 240 : -240);
    }
    EXPECT_TRUE(store->isVisible());
}

// Goes through the ways a timeout can be sent or refused: ticking its box, Enter, leaving the
// field, and toggling while the field holds a bad value.
TEST_F(RelayWindowTest, TimeoutsAreSentAsTypedAndRefusedOutOfRange) {
    ASSERT_NE(open(), nullptr);
    press(QStringLiteral("Check2_0"));
    EXPECT_TRUE(control<QLineEdit>(QStringLiteral("Text1_0"))->isEnabled());
    // Ticking Timeout Enable sends the value already in the box: 60.0 seconds are 120 half
    // seconds.
    expectSent(QStringLiteral("ADD: 28\rDA: 120\r"));
    EXPECT_EQ(memory(28), 120);

    struct Case {
        const char* typed;
        const char* shown;  // nullptr: refused
        const char* line;
    };
    // Accepted values come back rounded to the half second that was sent, with a leading blank.
    // The last case puts the module back on 120.
    const Case cases[] = {
        {"0.5", " 0.5", "ADD: 28\rDA: 1\r"},
        {"127", " 127", "ADD: 28\rDA: 254\r"},
        {"2.74", " 2.5", "ADD: 28\rDA: 5\r"},
        {"127.2", nullptr, ""},
        {"0.4", nullptr, ""},
        {"abc", nullptr, ""},
        {"60", " 60", "ADD: 28\rDA: 120\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        clearLines();
        env.messages.clear();
        enter(QStringLiteral("Text1_0"), QString::fromLatin1(c.typed));
        expectSent(QString::fromLatin1(c.line));
        if (c.shown) {
            EXPECT_EQ(control<QLineEdit>(QStringLiteral("Text1_0"))->text(), QString::fromLatin1(c.shown));
            EXPECT_TRUE(env.messages.shown().isEmpty());
        } else {
            // Exactly one message: the focus staying in the box must not lead to a second check.
            ASSERT_EQ(env.messages.shown().size(), 1);
            EXPECT_EQ(env.messages.shown()[0].text, QStringLiteral("Number must be between 0.5 and 127"));
            EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Out of Range"));
            EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
            // The focus stays in the box, so the user can correct the value at once.
            EXPECT_TRUE(control<QLineEdit>(QStringLiteral("Text1_0"))->hasFocus());
        }
    }
    EXPECT_EQ(memory(28), 120);

    // Leaving the box checks and sends it too.
    clearLines();
    auto* box = control<QLineEdit>(QStringLiteral("Text1_0"));
    box->setFocus();
    // Typing replaces the selected text, and no Enter follows: it is the change of focus that
    // sends 10 seconds as 20.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("10"));
    control<QCheckBox>(QStringLiteral("Check2_0"))->setFocus(Qt::TabFocusReason);
    processPendingEvents();
    expectSent(QStringLiteral("ADD: 28\rDA: 20\r"));

    // Relay B's own address; a cleared Timeout Enable sends 0 whatever the box holds.
    clearLines();
    // Three clicks, three pairs of lines: B ticked sends its 60.0 as 120, B cleared sends 0, and
    // A, ticked since the start, is cleared and sends 0 too.
    press(QStringLiteral("Check2_1"));
    press(QStringLiteral("Check2_1"));
    press(QStringLiteral("Check2_0"));
    expectSent(QStringLiteral("ADD: 29\rDA: 120\rADD: 29\rDA: 0\rADD: 28\rDA: 0\r"));
    EXPECT_FALSE(control<QLineEdit>(QStringLiteral("Text1_0"))->isEnabled());
    EXPECT_EQ(memory(28), 0);
    EXPECT_EQ(memory(29), 0);

    // A box holding a refused value stops the click that would take the focus from it.
    press(QStringLiteral("Check2_1"));
    // The refused 500 stays in the box, ready to be checked again when the focus is about to
    // leave.
    enter(QStringLiteral("Text1_1"), QStringLiteral("500"));
    clearLines();
    env.messages.clear();
    press(QStringLiteral("Check2_1"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Number must be between 0.5 and 127"});
    // The click never reached the check box, so the timeout is still ticked.
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("Check2_1"))->isChecked());
    EXPECT_TRUE(control<QLineEdit>(QStringLiteral("Text1_1"))->hasFocus());
    // Toggled while the box keeps the focus: cleared sends 0, ticked again sends nothing rather than a
    // number the module's byte cannot hold.
    control<QCheckBox>(QStringLiteral("Check2_1"))->click();
    control<QCheckBox>(QStringLiteral("Check2_1"))->click();
    // One pair for two clicks: the second found 500 in the box and sent nothing.
    expectSent(QStringLiteral("ADD: 29\rDA: 0\r"));
    EXPECT_EQ(memory(29), 0);
}

TEST_F(RelayWindowTest, ChangeoverIsSentInRangeAndARefusalKeepsTheLastAcceptedDelay) {
    ASSERT_NE(open(), nullptr);
    // The changeover box lies on the third tab.
    control<QTabBar>(QStringLiteral("TabStrip1"))->setCurrentIndex(2);
    processPendingEvents();
    struct Case {
        const char* typed;
        const char* line;  // empty: refused
        const char* after;
    };
    // Each row starts from the delay the row before it left, which is what a refusal must bring
    // back: after 51 is accepted, "501" falls back to 51. The accepted rows send half the delay
    // plus 1, with 51 halved to 25, so 26.
    const Case cases[] = {
        // Text without a number is refused like an out-of-range value, never read as the shortest delay.
        {"abc", "", "50"},
        {"", "", "50"},
        {"51", "ADD:33\rDA: 26\r", "51"},
        {"501", "", "51"},
        {"0", "ADD:33\rDA: 1\r", "0"},
        {"-1", "", "0"},
        {"500", "ADD:33\rDA: 251\r", "500"},
        {"x5", "", "500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        clearLines();
        env.messages.clear();
        enter(QStringLiteral("Text3"), QString::fromLatin1(c.typed));
        expectSent(QString::fromLatin1(c.line));
        EXPECT_EQ(control<QLineEdit>(QStringLiteral("Text3"))->text(), QString::fromLatin1(c.after));
        // An empty line marks a refusal.
        if (*c.line == 0) {
            EXPECT_EQ(env.messages.texts(), QStringList{QStringLiteral("Number must be between 0 and 500")});
            EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Out of Bounds"));
            EXPECT_TRUE(control<QLineEdit>(QStringLiteral("Text3"))->hasFocus());
        } else {
            EXPECT_TRUE(env.messages.shown().isEmpty());
        }
    }
    EXPECT_EQ(memory(33), 251);

    // Leaving the box after a refusal sends the delay it shows again, not the shortest one.
    enter(QStringLiteral("Text3"), QStringLiteral("nothing"));
    clearLines();
    // The refused text has already been replaced by 500, so moving the focus away sends 500 / 2 +
    // 1 = 251.
    control<QPushButton>(QStringLiteral("Command2"))->setFocus(Qt::TabFocusReason);
    processPendingEvents();
    expectSent(QStringLiteral("ADD:33\rDA: 251\r"));
}

// A box that only starts with a number (or holds none) is refused as a whole, as the user types it and
// presses Enter or Tab: the changeover box never sends the 12 of "12abc" while it shows "12abc", and the
// module keeps the delay and timeout it had.
TEST_F(RelayWindowTest, ABoxThatOnlyStartsWithANumberSendsNothing) {
    RelayWindow* relay = open();
    ASSERT_NE(relay, nullptr);
    press(QStringLiteral("Check2_0"));
    clearLines();
    // Gives the module values other than the defaults, 20 for the timeout and 41 (80 / 2 + 1) for
    // the changeover, so a stray write would show in the memory checks at the end.
    enter(QStringLiteral("Text1_0"), QStringLiteral("10"));
    expectSent(QStringLiteral("ADD: 28\rDA: 20\r"));
    chooseTab(2);
    EXPECT_EQ(test::clippedTexts(relay), QStringList());
    clearLines();
    enter(QStringLiteral("Text3"), QStringLiteral("80"));
    expectSent(QStringLiteral("ADD:33\rDA: 41\r"));
    ASSERT_EQ(memory(33), 41);
    ASSERT_EQ(memory(28), 20);
    struct Case {
        const char* box;
        const char* typed;
        const char* refusal;
        const char* shownAfter;
    };
    // After a refusal the changeover box goes back to the accepted 80, while the timeout box keeps
    // what was typed.
    const Case cases[] = {
        {"Text3", "12abc", "Number must be between 0 and 500", "80"},
        {"Text3", "0x20", "Number must be between 0 and 500", "80"},
        {"Text3", " 1 2", "Number must be between 0 and 500", "80"},
        {"Text1_0", "12abc", "Number must be between 0.5 and 127", "12abc"},
        {"Text1_0", "5 s", "Number must be between 0.5 and 127", "5 s"},
    };
    for (const Case& c : cases) {
        // Enter and Tab take different ways to the same check, so each text is tried with both.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
            SCOPED_TRACE(std::string(c.box) + " '" + c.typed + "' " + (key == Qt::Key_Tab ? "Tab" : "Enter"));
            auto* box = control<QLineEdit>(QString::fromLatin1(c.box));
            // The box must be on the visible tab before it can take keys.
            chooseTab(QString::fromLatin1(c.box) == QStringLiteral("Text3") ? 2 : 0);
            test::retypeBox(box, QString::fromLatin1(c.typed));
            // Cleared after the tab change and the typing, because leaving the box used before may
            // itself send a value or show a message.
            clearLines();
            env.messages.clear();
            QTest::keyClick(box, key);
            processPendingEvents();
            EXPECT_EQ(env.messages.texts(), QStringList{QString::fromLatin1(c.refusal)});
            EXPECT_EQ(box->text(), QString::fromLatin1(c.shownAfter));
            EXPECT_TRUE(box->hasFocus());
            // Waits for lines that should not come, then finds nothing sent.
            expectSent(QString());
        }
    }
    EXPECT_EQ(memory(33), 41);
    EXPECT_EQ(memory(28), 20);
}

// Address 31 takes the options byte and address 35 the latch choice. The bytes are checked both as
// sent and as found in the module.
TEST_F(RelayWindowTest, UpdateWritesTheOptionsAndLatchBytes) {
    ASSERT_NE(open(), nullptr);
    control<QTabBar>(QStringLiteral("TabStrip1"))->setCurrentIndex(1);
    processPendingEvents();
    struct Case {
        const char* name;
        QStringList clicks;
        int latchChoice;
        QStringList bytes;
    };
    // The fade relay boxes start at 132: latching with stop adds 50, fade up/down adds 1. The
    // third case ticks and unticks fade up/down first, then clears the two relay boxes, which are
    // disabled while it is ticked. They stay cleared, so the last case sends just the 2 of
    // momentary. The order of the cases therefore matters.
    const Case cases[] = {
        {"latching with stop on changeover", {"Check5_2", "Check5_3"}, 0, {"31=182", "35=0"}},
        {"fade up/down with the opening relays (disabled boxes count)", {"Check5_0"}, 0, {"31=133", "35=0"}},
        {"fade up/down alone",
         {"Check5_0", "Check5_0", "Check4_0", "Check4_3", "Check5_0"},
         0,
         {"31=1", "35=0"}},
        {"momentary latching after 1.5 s", {"Check5_1"}, 4, {"31=2", "35=75"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& box : c.clicks)
            press(box);
        auto* combo = control<QComboBox>(QStringLiteral("Combo1"));
        // The latch list can be used with momentary only, so the choice is made after the clicks.
        if (c.latchChoice) {
            EXPECT_TRUE(combo->isEnabled());
            combo->setCurrentIndex(c.latchChoice);
        }
        clearLines();
        press(QStringLiteral("Command3"));
        EXPECT_EQ(writes(), c.bytes);
        // Cuts "31=" and compares the rest with the stored byte.
        EXPECT_EQ(memory(31), c.bytes[0].mid(3).toInt());
        EXPECT_EQ(memory(35), c.bytes[1].mid(3).toInt());
        EXPECT_TRUE(env.messages.shown().isEmpty());
        // Back to nothing ticked for the next case.
        for (int i = 3; i >= 0; --i) {
            // Going down from 3 unticks stop on changeover before latching. The other way round,
            // clearing latching would disable the stop box with its tick still in it, and a click
            // could not remove it.
            auto* box = control<QCheckBox>(QStringLiteral("Check5_%1").arg(i));
            if (box->isChecked() && box->isEnabled())
                press(box->objectName());
        }
        // Clears the tick directly, which also works on a disabled box.
        control<QCheckBox>(QStringLiteral("Check5_3"))->setChecked(false);
        combo->setCurrentIndex(0);
    }
}

// Update clicked again while its first byte waits for the module's prompt: the second click starts no
// second update, the bytes are those of one Update, and the user is told to wait.
TEST_F(RelayWindowTest, UpdateClickedAgainWhileItRunsIsRefusedAndTheUserTold) {
    ASSERT_NE(open(), nullptr);
    chooseTab(1);
    press(QStringLiteral("Command3"));
    // The bytes of one undisturbed Update, as the measure for the run that is clicked twice.
    const QStringList once = writes();
    ASSERT_EQ(once.size(), 2);
    clearLines();
    bool clickedAgain = false;
    sim().addCommandHandler([&clickedAgain](const QString& line) -> std::optional<QString> {
        // std::exchange lets just the first "add:" line plant a click. The zero timer moves the
        // click out of the simulator's handler into the event loop, where it arrives while the
        // first update is still waiting.
        if (line.startsWith(QLatin1String("add:")) && !std::exchange(clickedAgain, true))
            QTimer::singleShot(0, [] {
                QTest::mouseClick(control<QPushButton>(QStringLiteral("Command3")), Qt::LeftButton);
            });
        return std::nullopt;
    });
    press(QStringLiteral("Command3"));
    // Long enough for a second update, had one been started, to show up in the lines.
    waitFor([] { return false; }, 3000);
    EXPECT_TRUE(clickedAgain);
    EXPECT_EQ(writes(), once);
    EXPECT_EQ(env.messages.texts(), QStringList{"Please wait until the transfer in progress has ended."});
    EXPECT_EQ(test::clippedTexts(window()), QStringList());
}

TEST_F(RelayWindowTest, TheInterlockSetsTheBoxesTheFadeButtonRelaysAndTheLatchList) {
    ASSERT_NE(open(), nullptr);
    control<QTabBar>(QStringLiteral("TabStrip1"))->setCurrentIndex(1);
    processPendingEvents();
    // Gives one character per box in index order, 1 for enabled: "0100" means that just box 1 can
    // be clicked.
    auto enabled = [](const QString& prefix, int count) {
        QString flags;
        for (int i = 0; i < count; ++i)
            flags += control<QCheckBox>(prefix + QString::number(i))->isEnabled() ? u'1' : u'0';
        return flags;
    };
    press(QStringLiteral("Check5_1"));
    // Momentary excludes the three others and opens the latch list together with its label.
    EXPECT_EQ(enabled(QStringLiteral("Check5_"), 4), QStringLiteral("0100"));
    EXPECT_TRUE(control<QComboBox>(QStringLiteral("Combo1"))->isEnabled());
    EXPECT_TRUE(control<QLabel>(QStringLiteral("Label8"))->isEnabled());
    press(QStringLiteral("Check5_1"));
    press(QStringLiteral("Check5_0"));
    EXPECT_EQ(enabled(QStringLiteral("Check5_"), 4), QStringLiteral("1000"));
    // While fade up/down is ticked the fade relay boxes are disabled too, and clearing it frees
    // all four again.
    EXPECT_EQ(enabled(QStringLiteral("Check4_"), 4), QStringLiteral("0000"));
    EXPECT_FALSE(control<QComboBox>(QStringLiteral("Combo1"))->isEnabled());
    press(QStringLiteral("Check5_0"));
    EXPECT_EQ(enabled(QStringLiteral("Check4_"), 4), QStringLiteral("1111"));
    press(QStringLiteral("Check5_2"));
    // Latching is the one action that enables stop on changeover next to itself.
    EXPECT_EQ(enabled(QStringLiteral("Check5_"), 4), QStringLiteral("0011"));
    EXPECT_FALSE(control<QComboBox>(QStringLiteral("Combo1"))->isEnabled());
    // The option clicks change the window alone; nothing goes out before Update is pressed.
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(RelayWindowTest, DefaultValuesAskFirstThenWriteTheFactoryBytesInOrder) {
    RelayWindow* relay = open();
    ASSERT_NE(relay, nullptr);
    // Relay B's timeout is switched on so that the defaults have something to switch off again.
    press(QStringLiteral("Check2_1"));

    // Cancel sends nothing.
    clearLines();
    // The prepared answer to the question that comes before the upload.
    env.messages.answers = {MessageAnswer::Cancel};
    press(QStringLiteral("Command1"));
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text, kUploadingCheck);
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Uploading Check"));
    EXPECT_EQ(env.messages.shown()[0].buttons, MessageButtons::OkCancel);
    EXPECT_TRUE(sent().isEmpty());

    watchMainWindow();
    QList<int> bar;
    QList<bool> windowEnabled;
    QString caption;
    // Records the state at the moment each byte reaches the module, which can't be seen once the
    // upload has returned. A bar value of -1 would mean that no dialog was loaded.
    QObject::connect(&sim(), &sim::SimInstallation::moduleMemoryWritten, &sim(), [&](int, int) {
        UploadingDialog* dialog = WindowRegistry::loaded<UploadingDialog>();
        bar << (dialog ? dialog->progressBar()->value() : -1);
        windowEnabled << relay->isEnabled();
        caption = dialog ? dialog->windowTitle() : QString();
    });
    env.messages.clear();
    clearLines();
    // No answer is prepared this time, and the upload goes ahead.
    press(QStringLiteral("Command1"));
    // The order is part of the check, not just the values. The timeout line sent afterwards is
    // missing here because writes() matches the lower-case prefixes only.
    EXPECT_EQ(writes(), (QStringList{"33=27", "31=1", "26=0", "34=1", "36=0", "1=255", "2=128", "3=0", "4=64",
                                     "28=0", "29=0"}));
    // Relay B's timeout was on: clearing its box sends it off, after the writes.
    EXPECT_EQ(lines().mid(22), (QStringList{"ADD: 29", "DA: 0"}));
    // The bar before each write; the last write is relay B's timeout line, once the windows are enabled.
    EXPECT_EQ(bar, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // Eleven writes with the window disabled, then the timeout line with it enabled again.
    EXPECT_EQ(windowEnabled, QList<bool>(11, false) << true);
    EXPECT_EQ(caption, QStringLiteral("Uploading Data"));
    // The dialog is hidden after the upload but stays loaded, so its bar can still be read.
    EXPECT_EQ(WindowRegistry::loaded<UploadingDialog>()->progressBar()->maximum(), 12);
    EXPECT_EQ(WindowRegistry::loaded<UploadingDialog>()->progressBar()->value(), 12);
    EXPECT_FALSE(WindowRegistry::loaded<UploadingDialog>()->isVisible());
    // Disabled once and enabled once, with no further switching between the bytes.
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
    EXPECT_TRUE(relay->isEnabled());
    EXPECT_EQ(env.messages.shown().size(), 1);
    // Both timeouts are off in the module now, so both boxes are cleared and their fields
    // disabled.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(control<QCheckBox>(QStringLiteral("Check2_%1").arg(i))->isChecked());
        EXPECT_FALSE(control<QLineEdit>(QStringLiteral("Text1_%1").arg(i))->isEnabled());
    }
    EXPECT_EQ(memory(33), 27);
    EXPECT_EQ(memory(1), 255);
    EXPECT_EQ(memory(4), 64);
}

TEST_F(RelayWindowTest, ASilentInterfaceGivesOneMessageAndLeavesTheWindowsEnabled) {
    RelayWindow* relay = open();
    ASSERT_NE(relay, nullptr);
    // The fault applies to the "dat" lines: the address is still answered, the value is not.
    sim().setFault(sim::Fault::Silence, 0, -1, QStringLiteral("dat"));
    watchMainWindow();
    press(QStringLiteral("Command1"));
    EXPECT_EQ(lines(), (QStringList{"add: 33", "dat: 27"}));
    // The upload stops at its first value, and the user is still told of a partial upload, since
    // an unanswered value may or may not have been stored.
    EXPECT_EQ(env.messages.texts(),
              (QStringList{kUploadingCheck, kCommFailure,
                           "The module holds a partial upload of the relay defaults.  Please repeat the "
                           "upload."}));
    EXPECT_TRUE(relay->isEnabled());
    // The last recorded state. With nothing recorded the lookup gives false, so the check fails
    // instead of reading past the list.
    EXPECT_EQ(mainWindowEnabled.value(mainWindowEnabled.size() - 1), true);
    EXPECT_FALSE(WindowRegistry::loaded<UploadingDialog>()->isVisible());

    clearLines();
    env.messages.clear();
    press(QStringLiteral("Command3"));
    // 132 is the byte of the two fade relay boxes that start ticked. Unlike the defaults, an
    // Update that fails on its first byte gives the failure message alone.
    EXPECT_EQ(lines(), (QStringList{"add: 31", "dat: 132"}));
    EXPECT_EQ(env.messages.texts(), QStringList{kCommFailure});
    EXPECT_TRUE(relay->isEnabled());
}

// Once the first of its two bytes is in, a cut leaves the module with part of the new settings, and
// the update says so after its message.
TEST_F(RelayWindowTest, AnInterfaceThatFallsSilentAfterTheFirstByteSaysTheModuleHoldsPartOfTheSettings) {
    RelayWindow* relay = open();
    ASSERT_NE(relay, nullptr);
    // The two faults take effect one after the other: the first "dat" is answered as usual, and
    // those after it get no answer.
    sim().setFault(sim::Fault::None, 0, 1, QStringLiteral("dat"));
    sim().setFault(sim::Fault::Silence, 0, -1, QStringLiteral("dat"));
    press(QStringLiteral("Command3"));
    // Both bytes were sent, but only the first was confirmed, which is what makes the upload a
    // partial one.
    EXPECT_EQ(lines(), (QStringList{"add: 31", "dat: 132", "add: 35", "dat: 0"}));
    EXPECT_EQ(env.messages.texts(),
              (QStringList{kCommFailure,
                           "The module holds a partial upload of the relay settings.  Please repeat the "
                           "upload."}));
    EXPECT_TRUE(relay->isEnabled());
}

TEST_F(RelayWindowTest, WiringExamplesWidenTheWindowAndShowTheirGroups) {
    RelayWindow* relay = open();
    ASSERT_NE(relay, nullptr);
    using namespace radio;
    struct Step {
        const char* click;
        int width;
        int groups;
    };
    // Choosing one example while the other is shown swaps them without changing the width;
    // clicking the one that is shown puts it away and narrows the window.
    const Step steps[] = {
        {"Check3_0", 9800, MotorShapes | AcLines},
        {"Check3_1", 9800, MotorShapes | DcLines | DcShapes},
        {"Check3_0", 9800, MotorShapes | AcLines},
        {"Check3_0", 6180, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.click);
        press(QString::fromLatin1(step.click));
        EXPECT_TRUE(isWidth(step.width));
        EXPECT_EQ(relay->wiringGroups(), step.groups);
        EXPECT_TRUE(control<QLabel>(QStringLiteral("Label2"))->isVisible());
        // The two examples exclude each other, so both boxes may never be ticked at once.
        EXPECT_FALSE(control<QCheckBox>(QStringLiteral("Check3_0"))->isChecked() &&
                     control<QCheckBox>(QStringLiteral("Check3_1"))->isChecked());
        EXPECT_EQ(test::clippedTexts(relay), QStringList());
    }
    // Relay A is switched on first so that the pictures show a closed contact in the wiring.
    press(QStringLiteral("Check1_0"));
    press(QStringLiteral("Check3_0"));
    shoot(QStringLiteral("frmRelay_ac"));
    press(QStringLiteral("Check3_1"));
    shoot(QStringLiteral("frmRelay_dc"));
    // Another tab puts the example away.
    control<QTabBar>(QStringLiteral("TabStrip1"))->setCurrentIndex(2);
    processPendingEvents();
    // Width, groups and tick must all go back together, or the boxes would no longer match what is
    // drawn.
    EXPECT_TRUE(isWidth(6180));
    EXPECT_EQ(relay->wiringGroups(), 0);
    EXPECT_FALSE(control<QCheckBox>(QStringLiteral("Check3_1"))->isChecked());
}

TEST_F(RelayWindowTest, HelpOpensTheWindowsTopicOrNamesThePageThatCouldNotBeOpened) {
    ASSERT_NE(open(), nullptr);
    QList<QUrl> opened;
    // Takes the place of the real opener, so no browser starts, and reports success.
    setHelpOpener([&opened](const QUrl& page) {
        opened << page;
        return true;
    });
    press(QStringLiteral("Command2"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(QStringLiteral("relay_module.html")));
    EXPECT_TRUE(env.messages.shown().isEmpty());

    // An opener that fails: the message must then name the same page that was asked for before.
    setHelpOpener([](const QUrl&) { return false; });
    press(QStringLiteral("Command2"));
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_TRUE(env.messages.shown()[0].text.contains(opened[0].toLocalFile()));
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Help"));
    // The opener is set for the whole program, not for this window, so it is emptied before the
    // next test.
    setHelpOpener({});
}

}  // namespace
