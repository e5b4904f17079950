/*
 * Drives the control panel inside the main window with clicks, keys, focus moves and slider drags,
 * and checks what the simulated device at the end of the cable receives, which messages appear and
 * what the project stores. A test loads the window, usually drops what the loading sent, makes a
 * gesture and compares the lines. Answers to questions must be queued before the gesture, because
 * the question is asked and answered while the gesture is handled. Waiting is measured on the
 * program's own clock, on which tests also schedule late device answers and looks at a dialog.
 * Tests that load the window several times lower gConfirmExit around the unloading.
 */
#include "control_panel.h"
#include "common/clock.h"
#include "common/help.h"
#include "common/program_state.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "device_identity.h"
#include "dilswitch_window.h"
#include "house_code.h"
#include "link/link_state.h"
#include "link/waiting_dialog.h"
#include "main_window_fixture.h"
#include "main_window_seams.h"
#include "sim_interface_identity.h"
#include "sim_time_clock.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <QUrl>
#include <functional>

using namespace kestal;

namespace {

const QString kRoomRange = QStringLiteral("Room number must be greater than 0 and less than 255");
// Message texts are compared whole, so these must agree with the program's character for
// character, the carriage returns included.
const QString kRoomZero = QStringLiteral(
    "Selecting Room 0 will address all the contorllers in the house. \rChanging any settings will change the "
    "settings for all controllers. \rUSE WITH CARE!");
const QString kHouseRange = QStringLiteral("House ID must be between 1 and 255");
const QString kHouseQuestion = QStringLiteral("Do you really want to change the house code?");
const QString kCommunicationFailure =
    QStringLiteral("Communication Failure.  Check COMM port and try again.");

// Adds the simulated cable and the gestures to the main window fixture. The cable is a member, so
// it exists before a test body loads the window. The helpers look up a control again at each call,
// which matters in tests that load the window more than once.
class ControlPanelTest : public test::MainWindowFixture {
  protected:
    // Loads the main window on the simulated installation and forgets what the loading sent.
    MainWindow* load() {
        MainWindow* window = loadMainWindow();
        // Tests that check the lines of the loading itself call loadMainWindow directly, because
        // this would drop them.
        cable.sim.clearReceived();
        env.messages.clear();
        return window;
    }
    // Makes the main window the active window, so focus moves between its boxes as a user's do.
    void activate() {
        MainWindow* window = mainWindow();
        window->activateWindow();
        // The window system activates a window some time after the request. Without the wait, a
        // test's first focus change could happen in an inactive window and bring no focus events
        // to the boxes.
        waitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 1000);
        processPendingEvents();
    }
    template <class W>
    W* control(const QString& name) const {
        // Looks for both the object name and the widget class. If either no longer matches the
        // window, the result is null.
        return mainWindow()->findChild<W*>(name);
    }
    QLineEdit* box(const QString& name) const { return control<QLineEdit>(name); }
    QPushButton* button(const QString& name) const { return control<QPushButton>(name); }
    QStringList lines() const { return cable.sim.receivedLines(); }
    void clickEntry(const QString& list, int row) {
        auto* widget = control<QListWidget>(list);
        // Item rectangles are in viewport coordinates, so the click goes to the viewport and not
        // to the list. The row has to be scrolled into view already.
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, {},
                          widget->visualItemRect(widget->item(row)).center());
        processPendingEvents();
    }
    // Types into a box that has the focus, replacing its text.
    void retype(QLineEdit* target, const QString& text) {
        // The focus events run before the text is selected, so nothing done on focus can undo the
        // selection. The keys then arrive one by one and the box sees the texts between: 300
        // passes through 3 and 30.
        target->setFocus();
        processPendingEvents();
        target->selectAll();
        QTest::keyClicks(target, text);
    }
    void releaseFader(int value, Qt::KeyboardModifiers modifiers = {}) {
        // Values are negative upwards: -100 is the top of the fader and 0 the bottom.
        test::dragSlider(control<QSlider>(QStringLiteral("Slider1")), value, modifiers);
    }
    // The button face colour, by which tests tell a marked scene button from a plain one.
    QColor buttonColour(const QString& name) const { return button(name)->palette().color(QPalette::Button); }

    test::SimulatedCable cable;
};

TEST_F(ControlPanelTest, EachControlSendsItsLines) {
    ASSERT_NE(load(), nullptr);
    // The rows share one window and run in order, so a row starts from the state the one before
    // left behind. The fader row without a move, for example, clicks the handle where the earlier
    // drags put it.
    struct Case {
        const char* what;
        std::function<void()> act;
        QStringList lines;
    };
    // Entry 0 of the channel list stands for all channels. One click on a fade button gives two
    // lines, the second of them, com 15, on release. Typing 300 sends the rooms passed on the way
    // and then 300 itself in two parts, 44 and 1, as 300 is 1 times 256 plus 44.
    const Case cases[] = {
        {"channel 3", [this] { clickEntry(QStringLiteral("List1"), 3); }, {"ch:3"}},
        {"channel all", [this] { clickEntry(QStringLiteral("List1"), 0); }, {"ch:ALL"}},
        {"scene 1",
         [this] { QTest::mouseClick(button(QStringLiteral("Command1")), Qt::LeftButton); },
         {"sc 1"}},
        {"scene 2",
         [this] { QTest::mouseClick(button(QStringLiteral("Command4")), Qt::LeftButton); },
         {"sc 2"}},
        {"scene 3",
         [this] { QTest::mouseClick(button(QStringLiteral("Command5")), Qt::LeftButton); },
         {"sc 3"}},
        {"scene 4",
         [this] { QTest::mouseClick(button(QStringLiteral("Command6")), Qt::LeftButton); },
         {"sc 4"}},
        {"off", [this] { QTest::mouseClick(button(QStringLiteral("Command3")), Qt::LeftButton); }, {"off"}},
        {"ident",
         [this] { QTest::mouseClick(button(QStringLiteral("Command2")), Qt::LeftButton); },
         {"com 8"}},
        {"fade up",
         [this] { QTest::mouseClick(button(QStringLiteral("Command7")), Qt::LeftButton); },
         {"com 1", "com 15"}},
        {"fade down",
         [this] { QTest::mouseClick(button(QStringLiteral("Command8")), Qt::LeftButton); },
         {"com 2", "com 15"}},
        {"fader top", [this] { releaseFader(-100); }, {"lev: 254"}},
        {"fader middle", [this] { releaseFader(-50); }, {"lev: 127"}},
        {"fader bottom", [this] { releaseFader(0); }, {"lev: 0"}},
        {"fader with shift marks a range", [this] { releaseFader(-30, Qt::ShiftModifier); }, {}},
        {"fader clicked where it is",
         [this] { test::clickHandle(control<QSlider>(QStringLiteral("Slider1"))); },
         {}},
        {"fader bottom again", [this] { releaseFader(0); }, {"lev: 0"}},
        {"room 7", [this] { retype(box(QStringLiteral("Text2")), QStringLiteral("7")); }, {"ro:7"}},
        {"room 300",
         [this] { retype(box(QStringLiteral("Text2")), QStringLiteral("300")); },
         {"ro:3", "ro:30", "ro: 44, 1"}},
        {"group member",
         [this] {
             // Setting room 7 fills the group with 4 to 7 and sends a line of its own. That line
             // is dropped so that only the click counts; row 1 of the group is room 5.
             box(QStringLiteral("Text2"))->setText(QStringLiteral("7"));
             cable.sim.clearReceived();
             clickEntry(QStringLiteral("List2"), 1);
         },
         {"ro:5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cable.sim.clearReceived();
        c.act();
        EXPECT_EQ(lines(), c.lines);
        // This holds for room 300 too: the range is checked when the box is left, not while it is
        // typed in.
        EXPECT_TRUE(env.messages.shown().isEmpty());
    }
    // The last drag went to the bottom, and the room changes after it leave the level text alone.
    EXPECT_EQ(control<QLabel>(QStringLiteral("Label2"))->text(), QStringLiteral(" 0%"));
}

TEST_F(ControlPanelTest, SceneListOfTheWideLayout) {
    MainWindow* window = load();
    ASSERT_NE(window, nullptr);
    auto* toggle = button(QStringLiteral("cmdResize"));
    EXPECT_EQ(toggle->text(), QStringLiteral(">"));
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Show more Scenes"));
    const int narrowWidth = window->width();
    EXPECT_EQ(test::clippedTexts(window), QStringList());

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(toggle->text(), QStringLiteral("<"));
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Hide extra Scenes"));
    // Both widths are exact, so the wide layout has to add 90 pixels, and the second click on the
    // button has to take the same 90 away again.
    EXPECT_EQ(narrowWidth, 327);
    EXPECT_EQ(window->width(), 417);
    EXPECT_EQ(test::clippedTexts(window), QStringList());
    auto* scenes = control<QListWidget>(QStringLiteral("lstScenes"));
    ASSERT_EQ(scenes->count(), 17);
    EXPECT_EQ(scenes->item(16)->text(), QStringLiteral("Scene  16"));

    // Command1 has not been clicked yet, so its colour serves as the plain face for the
    // comparisons below.
    const QColor face = buttonColour(QStringLiteral("Command1"));
    QTest::mouseClick(button(QStringLiteral("Command5")), Qt::LeftButton);
    EXPECT_NE(buttonColour(QStringLiteral("Command5")), face);
    clickEntry(QStringLiteral("lstScenes"), 7);
    clickEntry(QStringLiteral("lstScenes"), 0);
    EXPECT_EQ(lines(), (QStringList{"sc 3", "sc 7", "off"}));
    // Entry 0 marks the Off button, entry 7 none.
    EXPECT_NE(buttonColour(QStringLiteral("Command3")), face);
    // A recall from the list also takes the mark off the button whose scene was recalled before;
    // otherwise two scenes would look selected.
    EXPECT_EQ(buttonColour(QStringLiteral("Command5")), face);
    clickEntry(QStringLiteral("lstScenes"), 7);
    for (const char* name : {"Command1", "Command3", "Command4", "Command5", "Command6"})
        EXPECT_EQ(buttonColour(QString::fromLatin1(name)), face) << name;

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(window->width(), narrowWidth);
}

// The scene list with the keyboard: a key that moves to another scene recalls it, Space or Return
// recalls the scene the list is on, and a key that leaves the list where it was recalls nothing.
TEST_F(ControlPanelTest, SceneListKeysRecallOnlyAMovedToOrTakenScene) {
    ASSERT_NE(load(), nullptr);
    activate();
    // The list shows in the wide layout.
    QTest::mouseClick(button(QStringLiteral("cmdResize")), Qt::LeftButton);
    auto* scenes = control<QListWidget>(QStringLiteral("lstScenes"));
    ASSERT_TRUE(scenes->isVisible());
    // The click gives the list the focus and makes row 0 current. It also sends a line, which is
    // dropped below before the keys are tried.
    clickEntry(QStringLiteral("lstScenes"), 0);
    ASSERT_TRUE(scenes->hasFocus());
    ASSERT_EQ(scenes->currentRow(), 0);
    cable.sim.clearReceived();
    // None of these moves away from row 0. The list is at its top already, it has one column, and
    // the letter O searches for an entry that begins with it, which is Off, the current one.
    for (const Qt::Key key :
         {Qt::Key_Up, Qt::Key_Home, Qt::Key_PageUp, Qt::Key_Left, Qt::Key_Right, Qt::Key_O})
        typeKey(key);
    EXPECT_EQ(lines(), QStringList()) << "nothing moved";
    typeKey(Qt::Key_Down);
    typeKey(Qt::Key_Space);
    typeKey(Qt::Key_Return);
    // Down recalls scene 1 by moving to it; Space and Return then each recall it once more without
    // a move.
    EXPECT_EQ(lines(), (QStringList{"sc 1", "sc 1", "sc 1"}));
}

// The store button depends on an order of steps: first a scene is recalled, then a fade or a fader
// move changes it. A store that is carried out hides the button, and so does Off.
TEST_F(ControlPanelTest, StoreFollowsAFadeOfASelectedScene) {
    ASSERT_NE(load(), nullptr);
    QPushButton* store = button(QStringLiteral("Command9"));
    EXPECT_FALSE(store->isVisible());
    // Without a scene recalled a fade offers nothing to store.
    QTest::mouseClick(button(QStringLiteral("Command7")), Qt::LeftButton);
    releaseFader(-40);
    EXPECT_FALSE(store->isVisible());

    QTest::mouseClick(button(QStringLiteral("Command4")), Qt::LeftButton);
    // Press and release are separate here to show that the button appears as the fade begins, not
    // only when it ends.
    QTest::mousePress(button(QStringLiteral("Command8")), Qt::LeftButton);
    EXPECT_TRUE(store->isVisible());
    QTest::mouseRelease(button(QStringLiteral("Command8")), Qt::LeftButton);
    cable.sim.clearReceived();
    QTest::mouseClick(store, Qt::LeftButton);
    EXPECT_EQ(lines(), QStringList{"store"});
    EXPECT_FALSE(store->isVisible());

    // A scene recall hides it again; so does a store in room 0 only after the caution.
    releaseFader(-60);
    EXPECT_TRUE(store->isVisible());
    box(QStringLiteral("Text2"))->setText(QStringLiteral("0"));
    // Setting room 0 sends a line of its own, which must not be mistaken for one from the store
    // button.
    cable.sim.clearReceived();
    // The answers serve the two clicks in turn. Cancel must send nothing and leave the button up,
    // so that the second click can still store.
    env.messages.answers = {MessageAnswer::Cancel, MessageAnswer::Ok};
    QTest::mouseClick(store, Qt::LeftButton);
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_TRUE(store->isVisible());
    QTest::mouseClick(store, Qt::LeftButton);
    EXPECT_EQ(lines(), QStringList{"store"});
    ASSERT_EQ(env.messages.shown().size(), 2);
    const MessageRequest& caution = env.messages.shown().constFirst();
    EXPECT_EQ(caution.text, QStringLiteral("Room is set to Zero.  Are you sure you want to proceed?"));
    EXPECT_EQ(caution.title, QStringLiteral("ROOM ZERO CAUTION!"));
    EXPECT_EQ(caution.buttons, MessageButtons::OkCancel);
    EXPECT_EQ(caution.icon, MessageIcon::Question);
    QTest::mouseClick(button(QStringLiteral("Command1")), Qt::LeftButton);
    releaseFader(-60);
    QTest::mouseClick(button(QStringLiteral("Command3")), Qt::LeftButton);
    EXPECT_FALSE(store->isVisible());
}

TEST_F(ControlPanelTest, FadeStopWithoutAnAnswerIsReportedAndTheButtonComesBack) {
    ASSERT_NE(load(), nullptr);
    // Set beforehand, so that the false found at the end can only come from the lost answer.
    gTransferOk = true;
    // The fault is tied to the line that stops a fade, so the line that starts it is still
    // answered.
    cable.sim.setFault(sim::Fault::Silence, 0, 1, QStringLiteral("com 15"));
    QPushButton* up = button(QStringLiteral("Command7"));
    QTest::mousePress(up, Qt::LeftButton);
    processPendingEvents();
    // Read after the press has been dealt with, so the time measured belongs to the release alone.
    // The release does not return before the wait for the answer is over, which is why the clock
    // can be read right behind it.
    const qint64 start = kestal::clock().nowMs();
    QTest::mouseRelease(up, Qt::LeftButton);
    EXPECT_GE(kestal::clock().nowMs() - start, kFadeStopTimeoutMs);
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown().constFirst().text, kCommunicationFailure);
    EXPECT_EQ(env.messages.shown().constFirst().title, QStringLiteral("Communication Failure"));
    EXPECT_EQ(env.messages.shown().constFirst().icon, MessageIcon::Critical);
    EXPECT_FALSE(gTransferOk);
    EXPECT_TRUE(up->isEnabled());
}

TEST_F(ControlPanelTest, RoomBoxTidiesItsTextAndFillsTheGroup) {
    ASSERT_NE(load(), nullptr);
    QLineEdit* room = box(QStringLiteral("Text2"));
    struct Case {
        QString typed;
        QString shown;
        QString lastLine;
        QStringList group;
        // The row of the room in its group: 234 lies two past 232, the group's first room, so it
        // is row 2.
        int selected;
    };
    const Case cases[] = {
        {"abc", "0", "ro:0", {" 0", " 1", " 2", " 3"}, 0},
        {"1234", "234", "ro:234", {" 232", " 233", " 234", " 235"}, 2},
        {"7", "7", "ro:7", {" 4", " 5", " 6", " 7"}, 3},
        {"8", "8", "ro:8", {" 8", " 9", " 10", " 11"}, 0},
    };
    auto* group = control<QListWidget>(QStringLiteral("List2"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        cable.sim.clearReceived();
        // Sets the text in one step, so 1234 reaches the rule whole and comes back as 234. Typed
        // by key it would pass through 1, 12 and 123 first.
        room->setText(c.typed);
        EXPECT_EQ(room->text(), c.shown);
        // Only the last line is compared, because it is the one that leaves the interface in the
        // room the box shows. Lines sent before the text is tidied do not matter here.
        EXPECT_EQ(lines().last(), c.lastLine);
        EXPECT_EQ(gCurrentRoom, c.shown.toInt());
        QStringList entries;
        for (int i = 0; i < group->count(); ++i)
            entries.append(group->item(i)->text());
        EXPECT_EQ(entries, c.group);
        EXPECT_EQ(group->currentRow(), c.selected);
        // Text set by the program is stored at once. Text typed by a user is stored only when the
        // box is left, as a later test checks.
        EXPECT_EQ(config(QStringLiteral("Room")).toInt(), c.shown.toInt());
    }
}

TEST_F(ControlPanelTest, AStoredRoomTheBoxCannotAddressIsNeitherShownNorSent) {
    struct Case {
        QVariant stored;
        QString shown;
        QStringList roomLines;
    };
    const Case cases[] = {
        {QStringLiteral("9223372036854775807"), "", {}},
        {-4, "", {}},
        {-1e308, "", {}},
        {QStringLiteral("abc"), "", {}},
        {300, "", {}},
        {12, "12", {"ro:12", "ro:12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        // Written before the loading, since the window takes its room from the project as it
        // loads.
        setConfig(QStringLiteral("Room"), c.stored);
        cable.sim.clearReceived();
        ASSERT_NE(loadMainWindow(), nullptr);
        activate();
        // A number that cannot be addressed leaves the box empty instead of being cut to fit. 300
        // belongs to these when it comes from the project, although a user can type it.
        EXPECT_EQ(box(QStringLiteral("Text2"))->text(), c.shown);
        EXPECT_EQ(lines().filter(QRegularExpression(QStringLiteral("^ro"))), c.roomLines)
            << "loading and activating send the room";
        EXPECT_EQ(config(QStringLiteral("Room")).toString(), c.stored.toString())
            << "showing the row writes nothing";
        // Each row needs a window loaded anew from its own stored value. The flag is lowered for
        // the unloading only and raised again, so the next row loads under the usual conditions.
        gConfirmExit = false;
        unloadMainWindow();
        gConfirmExit = true;
    }
}

TEST_F(ControlPanelTest, LeavingTheRoomBoxChecksTheRoom) {
    ASSERT_NE(load(), nullptr);
    activate();
    QLineEdit* room = box(QStringLiteral("Text2"));
    auto* channels = control<QListWidget>(QStringLiteral("List1"));
    struct Case {
        // Room 0 appears twice, because the answer to its caution decides whether the focus may
        // leave the box.
        QString room;
        QList<MessageAnswer> answers;
        QString message;  // empty: none
        bool focusStays;
    };
    const Case cases[] = {
        {"300", {}, kRoomRange, true},
        {"0", {MessageAnswer::Cancel}, kRoomZero, true},
        {"0", {MessageAnswer::Ok}, kRoomZero, false},
        {"12", {}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room.toStdString() + " " + std::to_string(c.answers.size()));
        retype(room, c.room);
        // Cleared after the typing, so that only a message raised by leaving the box is counted.
        env.messages.clear();
        env.messages.answers = c.answers;
        channels->setFocus();
        // The pending events run before the focus is checked, so a focus handed back to the
        // refused box after the change is seen as well.
        processPendingEvents();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(env.messages.shown().isEmpty());
        } else {
            ASSERT_EQ(env.messages.shown().size(), 1);
            const MessageRequest& shown = env.messages.shown().constFirst();
            EXPECT_EQ(shown.text, c.message);
            EXPECT_EQ(shown.title, c.message == kRoomRange ? QStringLiteral("Room")
                                                           : QStringLiteral("ROOM ZERO CAUTION!"));
            EXPECT_EQ(shown.icon, c.message == kRoomRange ? MessageIcon::Critical : MessageIcon::Exclamation);
            EXPECT_EQ(shown.buttons, c.message == kRoomRange ? MessageButtons::Ok : MessageButtons::OkCancel);
        }
        // The cast gives both branches the common type QWidget*, which the two widget classes do
        // not find by themselves.
        EXPECT_EQ(QApplication::focusWidget(), c.focusStays ? static_cast<QWidget*>(room) : channels);
    }

    // The click that would take the focus from a refused room is dropped: its scene would reach the
    // room addressed before.
    retype(room, QStringLiteral("300"));
    cable.sim.clearReceived();
    env.messages.clear();
    QTest::mouseClick(control<QPushButton>(QStringLiteral("Command5")), Qt::LeftButton);
    processPendingEvents();
    EXPECT_EQ(env.messages.texts(), QStringList{kRoomRange});
    EXPECT_EQ(lines(), QStringList());
    EXPECT_EQ(QApplication::focusWidget(), room);
}

// A room box that holds no whole room number of its range (emptied, a fraction, a room past 255) is
// refused when it is left, and the project keeps the room in force all the while, also as the text is
// typed: never an empty room, the number in front of a fraction, or a room the typing passed through. No
// line carries a fraction to the interface, which would take the number in front of it.
TEST_F(ControlPanelTest, ARoomBoxThatIsNoWholeRoomIsRefusedAndTheProjectKeepsItsRoom) {
    MainWindow* window = load();
    ASSERT_NE(window, nullptr);
    activate();
    EXPECT_EQ(test::clippedTexts(window), QStringList());
    QLineEdit* room = box(QStringLiteral("Text2"));
    auto* channels = control<QListWidget>(QStringLiteral("List1"));
    // Leaves the box by a real click on a channel row, so the focus change and the click that
    // caused it are both handled. The messages are cleared first, which leaves only those of this
    // one attempt.
    const auto leaveRoomBox = [this, channels] {
        env.messages.clear();
        QTest::mouseClick(channels->viewport(), Qt::LeftButton, {},
                          channels->visualItemRect(channels->item(1)).center());
        processPendingEvents();
    };
    // Room 8 becomes the room in force, the one that must survive each refused text in the loop.
    test::retypeBox(room, QStringLiteral("8"));
    leaveRoomBox();
    ASSERT_EQ(env.messages.texts(), QStringList());
    ASSERT_EQ(config(QStringLiteral("Room")).toString(), QStringLiteral("8"));
    for (const char* typed : {"", "4.5", "300", "12.7"}) {
        SCOPED_TRACE(std::string("\"") + typed + "\"");
        cable.sim.clearReceived();
        test::retypeBox(room, QString::fromLatin1(typed));
        // On the way to 300 the box holds 3 and 30, both valid rooms, and on the way to 12.7 it
        // holds 12. The project must still name room 8 at this point, before the box has been
        // left.
        EXPECT_EQ(config(QStringLiteral("Room")).toString(), QStringLiteral("8"));
        // A whole number passed on the way, such as the 4 of 4.5, may be sent. Only a line with a
        // decimal point is ruled out.
        for (const QString& line : lines())
            EXPECT_FALSE(line.contains(u'.')) << line.toStdString();
        leaveRoomBox();
        EXPECT_EQ(env.messages.texts(), QStringList{kRoomRange});
        EXPECT_EQ(QApplication::focusWidget(), room);
        // The refused text stays in the box, so the user can correct it instead of starting again.
        EXPECT_EQ(room->text(), QString::fromLatin1(typed));
        EXPECT_EQ(config(QStringLiteral("Room")).toString(), QStringLiteral("8"));
    }
    // A whole room is taken, and is the room in force when the box is next emptied.
    test::retypeBox(room, QStringLiteral(" 12 "));
    leaveRoomBox();
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(config(QStringLiteral("Room")).toInt(), 12);
    test::retypeBox(room, QString());
    EXPECT_EQ(config(QStringLiteral("Room")).toInt(), 12);
    // So is a room chosen in the group list.
    test::retypeBox(room, QStringLiteral("12"));
    leaveRoomBox();
    // Room 12 opens the group 12 to 15, so row 1 is room 13. That room is then the one kept while
    // 300 is typed.
    clickEntry(QStringLiteral("List2"), 1);
    ASSERT_EQ(room->text(), QStringLiteral("13"));
    test::retypeBox(room, QStringLiteral("300"));
    EXPECT_EQ(config(QStringLiteral("Room")).toInt(), 13);
}

TEST_F(ControlPanelTest, GroupMasterZeroNeedsTheCaution) {
    ASSERT_NE(load(), nullptr);
    // Room 2 puts the group at 0 to 3, so its first row is room 0, the one that needs the caution.
    box(QStringLiteral("Text2"))->setText(QStringLiteral("2"));
    for (MessageAnswer answer : {MessageAnswer::Cancel, MessageAnswer::Ok}) {
        cable.sim.clearReceived();
        env.messages.clear();
        env.messages.answers = {answer};
        clickEntry(QStringLiteral("List2"), 0);
        EXPECT_EQ(env.messages.texts(), QStringList{kRoomZero});
        // Cancel does not go back to room 2 but takes room 1. That room lies in the same group, so
        // in the second pass the first row is room 0 again.
        EXPECT_EQ(lines(), QStringList{answer == MessageAnswer::Ok ? "ro:0" : "ro:1"});
    }
}

TEST_F(ControlPanelTest, HouseChangeIsAskedForAndSendsTheNumber) {
    ASSERT_NE(load(), nullptr);
    activate();
    QLineEdit* house = box(QStringLiteral("Text5"));
    ASSERT_TRUE(house->isEnabled());
    // The rows build on each other, because a house that was accepted is the one a later refusal
    // goes back to. In houseAfter the box keeps the text as typed, blank included, while the
    // stored value and the line carry the number: \" 9\" is sent as ho:9.
    struct Case {
        QString typed;
        MessageAnswer answer;
        QString message;  // empty: none
        QStringList lines;
        QString houseAfter;
        int stored;
    };
    // Entering the house already in force, 1, neither asks nor sends. 40 is a valid house, but
    // Cancel puts the former text back, as do the numbers outside 1 to 255.
    const Case cases[] = {
        {"1", MessageAnswer::Ok, "", {}, "1", 1},
        {"12", MessageAnswer::Ok, kHouseQuestion, {"ho:12"}, "12", 12},
        {" 9", MessageAnswer::Ok, kHouseQuestion, {"ho:9"}, " 9", 9},
        {"40", MessageAnswer::Cancel, kHouseQuestion, {}, " 9", 9},
        {"0", MessageAnswer::Ok, kHouseRange, {}, " 9", 9},
        {"256", MessageAnswer::Ok, kHouseRange, {}, " 9", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        retype(house, c.typed);
        // Cleared after the typing, so the lines compared are those that Return causes.
        cable.sim.clearReceived();
        env.messages.clear();
        env.messages.answers = {c.answer};
        QTest::keyClick(house, Qt::Key_Return);
        EXPECT_EQ(lines(), c.lines);
        EXPECT_EQ(house->text(), c.houseAfter);
        EXPECT_EQ(config(QStringLiteral("HouseId")).toInt(), c.stored);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(env.messages.shown().isEmpty());
            continue;
        }
        ASSERT_EQ(env.messages.shown().size(), 1);
        const MessageRequest& shown = env.messages.shown().constFirst();
        EXPECT_EQ(shown.text, c.message);
        const bool question = c.message == kHouseQuestion;
        EXPECT_EQ(shown.title, question ? QStringLiteral("Change House ID") : QStringLiteral("Trouble"));
        EXPECT_EQ(shown.icon, question ? MessageIcon::Question : MessageIcon::Critical);
        EXPECT_EQ(shown.buttons, question ? MessageButtons::OkCancel : MessageButtons::Ok);
    }
}

// A house box that holds no whole house number (emptied, lettered, a fraction, text that only starts
// with a number) is refused as a whole, by Enter and by leaving it: nothing goes to the interface, whose
// house stays, and the project keeps its house all the while, also as the text is typed.
TEST_F(ControlPanelTest, AHouseBoxThatIsNoWholeHouseIsRefusedAndTheProjectKeepsItsHouse) {
    MainWindow* window = load();
    ASSERT_NE(window, nullptr);
    activate();
    EXPECT_EQ(test::clippedTexts(window), QStringList());
    QLineEdit* house = box(QStringLiteral("Text5"));
    ASSERT_EQ(house->text(), QStringLiteral("1"));
    const int interfaceHouse = cable.sim.currentHouse();
    auto* channels = control<QListWidget>(QStringLiteral("List1"));
    // Several of these begin with a number that would be a valid house, such as 9 or 12, and \"1
    // 2\" begins with the house in force. Reading only the front of the text would let them
    // through.
    for (const char* typed : {"9abc", "", "12.5", "0x20", "1 2", "abc"}) {
        for (const bool leaving : {false, true}) {
            SCOPED_TRACE(std::string(typed) + (leaving ? " left" : " Enter"));
            test::retypeBox(house, QString::fromLatin1(typed));
            EXPECT_EQ(config(QStringLiteral("HouseId")).toString(), QStringLiteral("1"));
            cable.sim.clearReceived();
            env.messages.clear();
            // If the question about a change did come up, this Ok would let the change go ahead,
            // and the checks on the lines and on the house would show it.
            env.messages.answers = {MessageAnswer::Ok};
            if (leaving)
                QTest::mouseClick(channels->viewport(), Qt::LeftButton, {},
                                  channels->visualItemRect(channels->item(1)).center());
            else
                QTest::keyClick(house, Qt::Key_Return);
            processPendingEvents();
            EXPECT_EQ(env.messages.texts(), QStringList{kHouseRange});
            EXPECT_EQ(QApplication::focusWidget(), house);
            // The two ways differ in what stays in the box: Enter puts the house in force back,
            // while leaving keeps the refused text for correction. The focus is in the box after
            // both.
            EXPECT_EQ(house->text(), leaving ? QString::fromLatin1(typed) : QStringLiteral("1"));
            EXPECT_EQ(lines(), QStringList());
            EXPECT_EQ(config(QStringLiteral("HouseId")).toString(), QStringLiteral("1"));
            EXPECT_EQ(cable.sim.currentHouse(), interfaceHouse);
        }
    }
    // A whole house with blanks around it is that house.
    test::retypeBox(house, QStringLiteral(" 12 "));
    cable.sim.clearReceived();
    env.messages.clear();
    env.messages.answers = {MessageAnswer::Ok};
    QTest::keyClick(house, Qt::Key_Return);
    EXPECT_EQ(env.messages.texts(), QStringList{kHouseQuestion});
    EXPECT_EQ(lines(), QStringList{"ho:12"});
    EXPECT_EQ(cable.sim.currentHouse(), 12);
    EXPECT_EQ(config(QStringLiteral("HouseId")).toInt(), 12);
}

TEST_F(ControlPanelTest, LeavingTheHouseBoxChecksAndChangesTheHouse) {
    ASSERT_NE(load(), nullptr);
    activate();
    QLineEdit* house = box(QStringLiteral("Text5"));
    auto* channels = control<QListWidget>(QStringLiteral("List1"));
    // House 0 is refused on leaving just as Enter refuses it, and the box takes the focus back
    // without a line being sent.
    retype(house, QStringLiteral("0"));
    channels->setFocus();
    processPendingEvents();
    EXPECT_EQ(env.messages.texts(), QStringList{kHouseRange});
    EXPECT_EQ(QApplication::focusWidget(), house);
    EXPECT_TRUE(lines().isEmpty());

    env.messages.clear();
    retype(house, QStringLiteral("5"));
    channels->setFocus();
    processPendingEvents();
    EXPECT_EQ(env.messages.texts(), QStringList{kHouseQuestion});
    EXPECT_EQ(lines(), QStringList{"ho:5"});
    EXPECT_EQ(QApplication::focusWidget(), channels);
    // The house now stands: leaving the box again changes nothing.
    house->setFocus();
    channels->setFocus();
    processPendingEvents();
    // The one message is the question about house 5 from before; a second one would mean that
    // leaving the unchanged box had asked again.
    EXPECT_EQ(env.messages.shown().size(), 1);
}

// The interface's answer lost, with silence or with a status report (which comes with a prompt of its
// own) in its place.
class UnansweredHouseChange : public ControlPanelTest, public ::testing::WithParamInterface<sim::Fault> {};

TEST_P(UnansweredHouseChange, PutsTheOldHouseBack) {
    ASSERT_NE(load(), nullptr);
    activate();
    QLineEdit* house = box(QStringLiteral("Text5"));
    // Tied to the beginning of a house command, so only the answer to such a line is disturbed.
    cable.sim.setFault(GetParam(), 0, 1, QStringLiteral("ho:"));
    retype(house, QStringLiteral("12"));
    const qint64 start = kestal::clock().nowMs();
    QTest::keyClick(house, Qt::Key_Return);
    // Without a notice to wait, the short limit for a reply applies: the change gives up after
    // that time, and well before the longer hold period that is meant for an interface asking for
    // patience.
    EXPECT_GE(kestal::clock().nowMs() - start, kHouseChangeReplyTimeoutMs);
    EXPECT_LT(kestal::clock().nowMs() - start, kHouseChangeHoldMs);
    EXPECT_EQ(env.messages.texts(), (QStringList{kHouseQuestion, kCommunicationFailure}));
    // The box, the project and the interface must all end on house 1, or the program would go on
    // addressing a house the interface has left.
    EXPECT_EQ(house->text(), QStringLiteral("1"));
    EXPECT_EQ(config(QStringLiteral("HouseId")).toInt(), 1);
    // The interface may have taken the change: it is given the program's house again.
    EXPECT_EQ(lines(), (QStringList{"ho:12", "ho:1"}));
    EXPECT_EQ(cable.sim.currentHouse(), 1);
    EXPECT_EQ(test::clippedTexts(mainWindow()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(LostAnswers, UnansweredHouseChange,
                         ::testing::Values(sim::Fault::Silence, sim::Fault::StatusInstead),
                         [](const auto& info) {
                             return std::string(info.param == sim::Fault::Silence ? "Silence"
                                                                                  : "StatusInstead");
                         });

TEST_F(ControlPanelTest, HeldBackHouseChangeShowsTheWaitingDialog) {
    ASSERT_NE(load(), nullptr);
    activate();
    constexpr qint64 kHeldMs = 60000;
    // No value leaves a line to the simulator's other handling. The empty string marks a house
    // command as dealt with, since its notice is sent raw here and its answer comes later from the
    // clock.
    cable.sim.addCommandHandler([this](const QString& line) -> std::optional<QString> {
        if (!line.startsWith(QLatin1String("ho:")))
            return std::nullopt;
        // The interface says it must wait, and answers when the period is over.
        cable.sim.replyRaw(QByteArrayLiteral("\r\nWait."));
        kestal::clock().callAt(kestal::clock().nowMs() + kHeldMs, &cable.sim,
                               [this] { cable.sim.emitLine(QStringLiteral("OK")); });
        return QString();
    });
    bool dialogShown = false;
    QString dialogText;
    QLineEdit* house = box(QStringLiteral("Text5"));
    retype(house, QStringLiteral("12"));
    const qint64 start = kestal::clock().nowMs();
    // The key press below does not return until the change is settled, so the dialog can only be
    // seen from a callback in the middle of the wait, at 30 of the 60 seconds. What it finds is
    // copied out and checked afterwards.
    kestal::clock().callAt(start + kHeldMs / 2, nullptr, [&] {
        const auto* dialog = WindowRegistry::loaded<WaitingDialog>();
        dialogShown = dialog && dialog->isVisible() && dialog->isModal();
        dialogText = dialog ? dialog->label()->text() : QString();
    });
    QTest::keyClick(house, Qt::Key_Return);
    // The program has to wait the whole period for the late OK and then treat it as a normal
    // acceptance, with no failure message and with house 12 stored.
    EXPECT_GE(kestal::clock().nowMs() - start, kHeldMs);
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(dialogText,
              QStringLiteral(
                  "It is not possible to change the HOUSE address more than twice in any 2 minute period."));
    EXPECT_FALSE(WindowRegistry::instance<WaitingDialog>()->isVisible());
    EXPECT_EQ(env.messages.texts(), QStringList{kHouseQuestion});
    EXPECT_EQ(config(QStringLiteral("HouseId")).toInt(), 12);
    // Accepted: leaving the box asks nothing more.
    control<QListWidget>(QStringLiteral("List1"))->setFocus();
    processPendingEvents();
    EXPECT_EQ(env.messages.shown().size(), 1);
}

TEST_F(ControlPanelTest, SwitchSettingsFollowTheHouseAndRoomBoxes) {
    ASSERT_NE(load(), nullptr);
    // The switch window is loaded along with the main window but stays hidden, so its texts are
    // read without opening it.
    auto* switches = WindowRegistry::loaded<DilswitchWindow>();
    ASSERT_NE(switches, nullptr);
    EXPECT_FALSE(switches->isVisible());
    EXPECT_EQ(switches->houseText(), QStringLiteral("1"));
    EXPECT_EQ(switches->roomText(), QStringLiteral("4"));
    box(QStringLiteral("Text5"))->setText(QStringLiteral("5"));
    box(QStringLiteral("Text2"))->setText(QStringLiteral("300"));
    // The switches hold a room of 0 to 255 only.
    EXPECT_EQ(switches->houseText(), QStringLiteral("5"));
    EXPECT_EQ(switches->roomText(), QStringLiteral("0"));
    box(QStringLiteral("Text2"))->setText(QStringLiteral("42"));
    EXPECT_EQ(switches->roomText(), QStringLiteral("42"));
    // Its own changes do not come back into the main window.
    switches->setRoom(9);
    EXPECT_EQ(box(QStringLiteral("Text2"))->text(), QStringLiteral("42"));
    EXPECT_FALSE(lines().contains(QStringLiteral("ro:9")));
    EXPECT_FALSE(switches->isVisible());
}

TEST_F(ControlPanelTest, ProbeFindsTheTimeClock) {
    sim::addTimeClock(cable.sim);
    // Gives the three menu items something to open that does nothing, so they can be checked
    // without their real windows.
    for (const char* item : {"mnuEventsTZ4", "mnuMacroTZ4", "mnuMapTZ4"})
        mainWindowSeams().menuWindows.insert(QString::fromLatin1(item), [] {});
    // 1 is the option bit that shows the time clock items.
    setConfig(QStringLiteral("config2"), 1);
    ASSERT_NE(loadMainWindow(), nullptr);
    // The probe is the house command with the project's own house, sent between two rounds of
    // channel and room. Its answer leads to the question for the version, and the second round
    // comes after that.
    EXPECT_EQ(lines(), (QStringList{"ch:ALL", "ro:4", "HO:1", "VER", "ch:ALL", "ro:4"}));
    EXPECT_TRUE(gTimeClockPresent);
    EXPECT_EQ(gTimeClockVersion, 10500);
    EXPECT_FALSE(box(QStringLiteral("Text5"))->isEnabled());
    for (const char* item : {"mnuEventsTZ4", "mnuMacroTZ4", "mnuMapTZ4"})
        EXPECT_TRUE(menuItem(QString::fromLatin1(item))->isEnabled()) << item;
    EXPECT_TRUE(env.messages.shown().isEmpty());

    // Loaded anew, the window does not ask again: the box stays closed.
    cable.sim.clearReceived();
    gConfirmExit = false;
    reloadMainWindow();
    processPendingEvents();
    // The time clock found by the first loading is remembered outside the window, so a second one
    // can close the house box without probing.
    EXPECT_FALSE(lines().contains(QStringLiteral("HO:1")));
    EXPECT_FALSE(box(QStringLiteral("Text5"))->isEnabled());
}

TEST_F(ControlPanelTest, ProbeAnsweredInvalidReadsTheDeviceAgain) {
    sim::addInterfaceIdentity(cable.sim, {QStringLiteral("KIVO V1.04 RS232 KVCOM"), QStringLiteral("HO:001"),
                                          QStringLiteral("OK")});
    // Answers the probe with the short refusal, which tells the panel to ask the device what it
    // is. The answer of a time clock is worded differently and leads elsewhere.
    cable.sim.addCommandHandler([](const QString& line) -> std::optional<QString> {
        if (line.startsWith(QLatin1String("HO:")))
            return QStringLiteral("Invalid!");
        return std::nullopt;
    });
    ASSERT_NE(loadMainWindow(), nullptr);
    // Compared with a time clock, two status questions follow the one for the version before
    // channel and room are sent again.
    EXPECT_EQ(lines(), (QStringList{"ch:ALL", "ro:4", "HO:1", "VER", "ST", "ST 1", "ch:ALL", "ro:4"}));
    EXPECT_FALSE(gTimeClockPresent);
    // The device query closes the house box.
    EXPECT_FALSE(box(QStringLiteral("Text5"))->isEnabled());
}

TEST_F(ControlPanelTest, WithARemoteOrABridgeTheHouseBoxDoesNothing) {
    // Holds the address of a global flag, so one loop body can raise it for its row and lower it
    // again at the end.
    struct Case {
        const char* what;
        bool* flag;
    };
    for (const Case& c : {Case{"remote", &gRemotePresent}, Case{"bridge", &gBridgePresent}}) {
        SCOPED_TRACE(c.what);
        *c.flag = true;
        cable.sim.clearReceived();
        ASSERT_NE(loadMainWindow(), nullptr);
        // Channel and room are still sent twice, but no house command stands between them: with
        // either device present the probe is left out.
        EXPECT_EQ(lines(), (QStringList{"ch:ALL", "ro:4", "ch:ALL", "ro:4"}));
        EXPECT_FALSE(box(QStringLiteral("Text5"))->isEnabled());
        auto* switches = WindowRegistry::loaded<DilswitchWindow>();
        ASSERT_NE(switches, nullptr);
        // The project's house is 1, so another text shows that the closed box has not passed its
        // house on to the switches.
        EXPECT_NE(switches->houseText(), QStringLiteral("1"));
        gConfirmExit = false;
        unloadMainWindow();
        // Unloaded separately, so that the next row reads a switch window loaded under its own
        // flag and not the one left from this row.
        WindowRegistry::unload(switches);
        gConfirmExit = true;
        *c.flag = false;
    }
}

TEST_F(ControlPanelTest, ControllerUpdateShowsTheWaitingDialogUntilItEnds) {
    constexpr qint64 kUpdateMs = 30000;
    for (const bool ends : {true, false}) {
        SCOPED_TRACE(ends ? "ends" : "never ends");
        // A cable of the row's own keeps its handler away from the next row, which must answer the
        // same probe in another way.
        test::SimulatedCable updating;
        updating.sim.addCommandHandler([&updating, ends](const QString& line) -> std::optional<QString> {
            if (!line.startsWith(QLatin1String("HO:")))
                return std::nullopt;
            // The probe gets its OK first, and the notice comes behind it with nothing after it.
            // That is how the panel knows an update is still running.
            updating.sim.replyRaw(sim::framedReply(QStringLiteral("OK")) + QByteArrayLiteral("\r\nWait.."));
            if (ends) {
                kestal::clock().callAt(kestal::clock().nowMs() + kUpdateMs, &updating.sim,
                                       [&updating] { updating.sim.emitLine(QStringLiteral("Ready")); });
            }
            return QString();
        });
        QStringList duringTheUpdate;
        // Loading the window does not return while the update is waited for, so the dialog is
        // looked at from a callback half way, after 15 of the 30 seconds.
        kestal::clock().callAt(kestal::clock().nowMs() + kUpdateMs / 2, nullptr, [&] {
            if (auto* dialog = WindowRegistry::loaded<WaitingDialog>(); dialog && dialog->isVisible()) {
                duringTheUpdate = {dialog->label()->text(),
                                   dialog->findChild<QLabel*>(QStringLiteral("Label2"))->text()};
            }
        });
        env.messages.clear();
        ASSERT_NE(loadMainWindow(), nullptr);
        EXPECT_EQ(duringTheUpdate, (QStringList{"Please wait while the new Controller is updated.",
                                                "RS232 controller has changed or is new."}));
        auto* dialog = WindowRegistry::instance<WaitingDialog>();
        EXPECT_FALSE(dialog->isVisible());
        // The dialog is shared with the held-back house change. The second label must have its
        // usual text again, or the next house change would speak of a new controller.
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("Label2"))->text(),
                  QStringLiteral("Too many House changes....Waiting."));
        // When no Ready arrives, the wait ends by itself with the failure message. The house box
        // is usable in both cases.
        EXPECT_EQ(env.messages.texts(), ends ? QStringList() : QStringList{kCommunicationFailure});
        EXPECT_TRUE(box(QStringLiteral("Text5"))->isEnabled());
        gConfirmExit = false;
        unloadMainWindow();
        gConfirmExit = true;
    }
}

TEST_F(ControlPanelTest, OptionBitsShowTimeClockItemsAndTheIgnoreOptionsButton) {
    QList<bool> ignoreButton;
    // Records each call in order, so the checks below catch a repeated call as well as a wrong
    // value.
    mainWindowSeams().showIgnoreOptionsButton = [&ignoreButton](bool shown) { ignoreButton.append(shown); };
    const QStringList items{"mnuEventsTZ4", "mnuMacroTZ4", "mnuMapTZ4", "mnuHoliday"};
    // 3 sets both bits, 1 for the time clock items and 2 for the ignore options button.
    setConfig(QStringLiteral("config2"), 3);
    ASSERT_NE(load(), nullptr);
    for (const QString& item : items)
        EXPECT_TRUE(menuItem(item)->isVisible()) << item.toStdString();
    EXPECT_TRUE(menuItem(QStringLiteral("mnuTz4Setup"))->isVisible());
    EXPECT_EQ(ignoreButton, QList<bool>{true});

    // The diagnostic console's way: writing the option box. The time clock keeps its Setup item only.
    mainWindow()->controlPanel()->setOptionFlagsText(QStringLiteral("0"));
    QStringList timeClock;
    // Goes through the whole submenu and not a fixed list of names, so an item added later that
    // stays visible without the option makes the test fail.
    for (QAction* action : menuItem(QStringLiteral("mnuTZ4Main"))->menu()->actions()) {
        if (action->isVisible())
            timeClock.append(action->objectName());
    }
    EXPECT_EQ(timeClock, QStringList{"mnuTz4Setup"});
    EXPECT_EQ(ignoreButton, (QList<bool>{true, false}));
    // Writing the flags also stores them, so the choice is kept in the project and does not only
    // change the menus.
    EXPECT_EQ(config(QStringLiteral("config2")).toInt(), 0);
}

TEST_F(ControlPanelTest, F1OpensTheHelpOfTheControl) {
    QList<QUrl> opened;
    // Records the page instead of opening it, and reports success as a working opener would.
    setHelpOpener([&opened](const QUrl& page) {
        opened.append(page);
        return true;
    });
    ASSERT_NE(load(), nullptr);
    struct Case {
        const char* control;
        int context;
    };
    // Controls that belong together share a help page: both number boxes lead to 1020, the scene
    // and fade buttons to 1040.
    const Case cases[] = {
        {"Text2", 1020},    {"Text5", 1020},    {"List1", 1030},    {"Command2", 1030}, {"Command1", 1040},
        {"Command3", 1040}, {"Command7", 1040}, {"Command9", 1040}, {"Slider1", 1050},  {"List2", 1060},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        opened.clear();
        // The key goes straight to the control, so it needs no focus for this.
        QTest::keyClick(control<QWidget>(QString::fromLatin1(c.control)), Qt::Key_F1);
        EXPECT_EQ(opened, QList<QUrl>{helpUrl(c.context, helpFolder())});
    }
    // The opener refers to a list local to this test, so it must be taken out before that list is
    // gone.
    setHelpOpener({});
}

}  // namespace
