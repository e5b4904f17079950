/*
 * Tests the room editor through its controls and checks the lines the simulated installation
 * receives, the project's Rooms rows, and the state shared with the main window, such as
 * gCurrentRoom and gRoomPresent. A test usually lays down rows, calls open(), clears what was
 * recorded, acts, and compares. Edits reach the table at certain points, among them leaving the
 * row, unloading the window and submitting pending edits, so tests often select another room
 * before they read a field. Much of the checking concerns packed text columns, in which a
 * character, a digit pair or a bit belongs to one channel.
 */
#include "../database/database_test_support.h"
#include "channel_window_fixture.h"
#include "common/help.h"
#include "common/pending_edits.h"
#include "common/program_state.h"
#include "common/twips.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "control_panel.h"
#include "database/room_map.h"
#include "flag_check_box.h"
#include "main_menu_actions.h"
#include "room_editor_companions.h"
#include "rooms_row_codec.h"
#include "shell/fader_slider.h"
#include "support/clipped_text.h"
#include "support/stub_windows.h"
#include "support/user_gestures.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <functional>

using namespace kestal;
using rooms::FlagCheckBox;

namespace {

// Message texts are compared in full, so their double blanks and spellings must match the
// program's own.
const QString kRoomRange = QStringLiteral("Room number must be between 0 and  1000");
const QString kRoomZero = QStringLiteral("Warning:  Are you sure you want to set the romm number to 0");
const QString kOverwrite =
    QStringLiteral("Changing this value will overwrite the Ignore information.  Ok to proceed?");
const QString kSaveSliders = QStringLiteral("Save Changes to Sliders?");
const QString kDefaultFlags = QString::fromLatin1(rooms::kDefaultRoomFlags);

// A flag string with one character changed.
QString flagsWith(int position, QChar c, QString flags = QString(64, QLatin1Char('0'))) {
    // The flags are taken by value, so the caller's string stays as it is. The position is the
    // number of the flag box: flagsWith(21, '0', partial) clears Check1_21.
    flags[position] = c;
    return flags;
}

QString quoted(const QString& text) {
    QString escaped = text;
    // SQL writes a quote inside a text as two, so it's becomes 'it''s'.
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// Lets a test see that closing the editor also takes down the window with the object name Ignore.
// Q_OBJECT in a source file is why the .moc file is included at the end.
class StubIgnoreWindow : public QWidget {
    Q_OBJECT
  public:
    StubIgnoreWindow() { setObjectName(QStringLiteral("Ignore")); }
};

// A fade button hides a visible window of this name; with showFadeRates replaced by a counter,
// nothing shows it again, so the hiding can be checked.
class StubFadeRatesWindow : public QWidget {
    Q_OBJECT
  public:
    StubFadeRatesWindow() { setObjectName(QStringLiteral("Advanced")); }
};

// Adds short cuts for the controls these tests use often. They need open() first, except
// threeRooms(), field() and the two for the main window's room box, which do not look in the
// editor.
class ChannelWindowTest : public test::ChannelWindowFixture {
  protected:
    // Rooms 4 "Kitchen", 12 "Hall" and 300 "Annex" in that table order.
    void threeRooms() {
        // Room 12 is inserted before room 4, so a list that starts with 4 shows that the editor
        // sorts by number. In the list, rooms 4, 12 and 300 are rows 0, 1 and 2.
        setRooms(QStringLiteral("RoomNumber, RoomName, PowerUp"),
                 {QStringLiteral("12, 'Hall', '5555555555555555'"),
                  QStringLiteral("4, 'Kitchen', '5555555555555555'"),
                  QStringLiteral("300, 'Annex', '5555555555555555'")});
    }
    QListWidget* roomList() const { return control<QListWidget>(QStringLiteral("List1")); }
    // Box numbers run in groups of sixteen, one box for each channel, with channel 0 for the whole
    // room: 5 is channel 5 of the first group, 21 = 16 + 5 is its group flag, and 37 = 32 + 5 its
    // programming flag.
    FlagCheckBox* flag(int box) const { return control<FlagCheckBox>(QStringLiteral("Check1_%1").arg(box)); }
    QStringList entries() const {
        QStringList texts;
        for (int i = 0; i < roomList()->count(); ++i)
            texts.append(roomList()->item(i)->text());
        return texts;
    }
    // Selects a room in the list as a click does and writes the row left.
    void selectEntry(int row) { clickEntry(roomList(), row); }
    QString field(int room, const QString& name) const {
        // The name goes into the query unquoted, so it may be an expression such as
        // substr(dimvals1, 5, 1). A NULL comes back as the text "NULL", and a room with no row as
        // an empty string.
        const QStringList values =
            rows(QStringLiteral("SELECT %1 FROM Rooms WHERE RoomNumber = %2").arg(name).arg(room));
        return values.value(0);
    }
    QString mainRoomBox() const { return loadedControlPanel()->roomText(); }
    // Types a room into the main window's room box as a user does.
    void retypeMainRoom(const QString& room) {
        // Searched from the main window, because the editor has a Text2 of its own.
        auto* text2 = mainWindow()->findChild<QLineEdit*>(QStringLiteral("Text2"));
        text2->selectAll();
        QTest::keyClicks(text2, room);
        processPendingEvents();
    }
    // Types at the cursor and keeps what is there; retypeRoom() selects first and so replaces it.
    // A key can address a room on the way, as "25" passes through 2.
    void typeRoom(const QString& keys) { QTest::keyClicks(box(QStringLiteral("Text3")), keys); }
    void retypeRoom(const QString& keys) {
        QLineEdit* text3 = box(QStringLiteral("Text3"));
        text3->selectAll();
        typeRoom(keys);
    }
};

TEST_F(ChannelWindowTest, LoadingShowsTheFirstRoomAndAddressesIt) {
    threeRooms();
    loadMainWindow();
    clearLines();
    rooms::ChannelWindow* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("Channel"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Channel Control"));
    EXPECT_EQ(box(QStringLiteral("Text3"))->text(), QStringLiteral("4"));
    EXPECT_EQ(box(QStringLiteral("Text4"))->text(), QStringLiteral("Kitchen"));
    EXPECT_EQ(entries(), (QStringList{"4   : Kitchen", "12  : Hall", "300 : Annex"}));
    EXPECT_EQ(gCurrentRoom, 4);
    EXPECT_EQ(mainRoomBox(), QStringLiteral("4"));
    EXPECT_EQ(loadedControlPanel()->selectedChannelText(), QStringLiteral("ALL"));
    EXPECT_EQ(loadedControlPanel()->houseText(), QStringLiteral("1"));
    // The room-present table is filled from the rows on loading, for rooms past 255 as well.
    EXPECT_TRUE(gRoomPresent[300]);
    EXPECT_TRUE(gRoomPresent[12]);
    EXPECT_FALSE(gRoomPresent[5]);
    EXPECT_EQ(box(QStringLiteral("Text1_0"))->text(), QStringLiteral("Master Control"));
    EXPECT_EQ(control<QPushButton>(QStringLiteral("Command3_2"))->text(), QStringLiteral("Scene  2"));
    // Row 0 of the scene list is off, so a row and its scene have the same number.
    EXPECT_EQ(control<QListWidget>(QStringLiteral("lstScenes"))->item(16)->text(),
              QStringLiteral("Scene  16"));
    for (const char* hidden :
         {"Text2", "Text8", "txtChType", "txtEnable", "txtRoomType", "Text6_0", "Fadeval_5", "txtFadeValues"})
        EXPECT_FALSE(box(QString::fromLatin1(hidden))->isVisible()) << hidden;
    EXPECT_FALSE(control<QPushButton>(QStringLiteral("Command4"))->isVisible());
    EXPECT_FALSE(control<QPushButton>(QStringLiteral("Command6"))->isVisible());
    EXPECT_FALSE(control<QPushButton>(QStringLiteral("Command8"))->isVisible());
    // Until a scene is chosen there is nothing to store, and the sliders are locked.
    EXPECT_FALSE(control<QPushButton>(QStringLiteral("Command2"))->isEnabled());
    EXPECT_FALSE(control<FaderSlider>(QStringLiteral("Slider1_3"))->isEnabled());
}

// A press on one room that the mouse carries to another before it is let go, or a press of the right
// button: the list shows the room it was let go on as chosen, and that is the room the editor shows
// and addresses.
TEST_F(ChannelWindowTest, ARoomChosenByDraggingAcrossTheListIsShownAndAddressed) {
    threeRooms();
    open();
    clearLines();
    test::dragAcrossLines(roomList(), 0, 2);
    ASSERT_EQ(roomList()->currentRow(), 2);
    EXPECT_EQ(box(QStringLiteral("Text3"))->text(), QStringLiteral("300"));
    // 300 is sent as low byte and high byte: 44 + 1 * 256. A change to a room up to 255 gives two
    // lines instead, the plain number and the form with a colon.
    EXPECT_EQ(lines(), QStringList{"ro  44, 1"});
    clearLines();
    test::dragAcrossLines(roomList(), 2, 1);
    EXPECT_EQ(box(QStringLiteral("Text3"))->text(), QStringLiteral("12"));
    EXPECT_EQ(lines(), (QStringList{"ro 12", "ro:12"}));
    // The right button moves the list's choice as well.
    clearLines();
    QTest::mouseClick(roomList()->viewport(), Qt::RightButton, {},
                      roomList()->visualItemRect(roomList()->item(0)).center());
    processPendingEvents();
    ASSERT_EQ(roomList()->currentRow(), 0);
    EXPECT_EQ(box(QStringLiteral("Text3"))->text(), QStringLiteral("4"));
    EXPECT_EQ(lines(), (QStringList{"ro 4", "ro:4"}));
}

TEST_F(ChannelWindowTest, ActivationAddressesTheShownRoomAgain) {
    threeRooms();
    open();
    selectEntry(1);
    EXPECT_EQ(lines(), (QStringList{"ro 12", "ro:12"}));
    // The main window has to take the focus first, since an editor that is already active gets no
    // new activation.
    mainWindow()->activateWindow();
    waitFor([this] { return QGuiApplication::focusWindow() == mainWindow()->windowHandle(); }, 1000);
    processPendingEvents();
    clearLines();
    activate();
    // Activation repeats the first line alone; the one with the colon belongs to a change of room.
    EXPECT_EQ(lines(), QStringList{"ro 12"});
}

TEST_F(ChannelWindowTest, RoomNumbersTypedKeyByKey) {
    threeRooms();
    open();
    // The cases run in order in one window, and each starts from the text the one before it left:
    // the "1" typed after 1000 makes 10001, and Backspace brings back 1000. In the lines, 256 is 0
    // + 1 * 256 and 1000 is 232 + 3 * 256.
    struct Case {
        const char* what;
        std::function<void()> type;
        QStringList lines;
        int currentRoom;
    };
    // Rooms past 255 are the editor's alone: the main window's room box cannot address them.
    const Case cases[] = {
        {"past 255",
         [this] { retypeRoom(QStringLiteral("256")); },
         {"ro 2", "ro:2", "ro 25", "ro:25", "ro  0, 1"},
         256},
        {"300",
         [this] { retypeRoom(QStringLiteral("300")); },
         {"ro 3", "ro:3", "ro 30", "ro:30", "ro  44, 1"},
         300},
        {"1000",
         [this] { retypeRoom(QStringLiteral("1000")); },
         {"ro 1", "ro:1", "ro 10", "ro:10", "ro 100", "ro:100", "ro  232, 3"},
         1000},
        {"past 1000 nothing", [this] { typeRoom(QStringLiteral("1")); }, {}, 1000},
        {"back to 1000",
         [this] { QTest::keyClick(box(QStringLiteral("Text3")), Qt::Key_Backspace); },
         {"ro  232, 3"},
         1000},
        {"emptied box",
         [this] {
             // An emptied box counts as room 1, which is addressed at once.
             box(QStringLiteral("Text3"))->selectAll();
             QTest::keyClick(box(QStringLiteral("Text3")), Qt::Key_Backspace);
         },
         {"ro 1", "ro:1"},
         1},
        // "-" alone is no number and addresses nothing (not room 0, every room); -7 is out of range.
        {"a sign", [this] { retypeRoom(QStringLiteral("-7")); }, {}, 1},
        // Text that only starts with a number addresses nothing more: the 9 was addressed as typed.
        {"letters", [this] { retypeRoom(QStringLiteral("9x")); }, {"ro 9", "ro:9"}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearLines();
        c.type();
        EXPECT_EQ(lines(), c.lines);
        EXPECT_EQ(gCurrentRoom, c.currentRoom);
    }
    EXPECT_EQ(box(QStringLiteral("Text3"))->text(), QStringLiteral("9x"));
}

TEST_F(ChannelWindowTest, LeavingTheRoomNumberChecksItsRange) {
    threeRooms();
    open();
    QLineEdit* text3 = box(QStringLiteral("Text3"));
    QLineEdit* text4 = box(QStringLiteral("Text4"));
    // 1001 is one past the highest room. Leaving the box shows the message and takes the focus
    // back.
    retypeRoom(QStringLiteral("1001"));
    moveFocus(text3, text4);
    EXPECT_EQ(env.messages.texts(), QStringList{kRoomRange});
    EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Room"));
    EXPECT_EQ(env.messages.shown().value(0).icon, MessageIcon::Critical);
    EXPECT_TRUE(text3->hasFocus());
    // A room number is a whole number: a fraction, or text that only starts with a number, is refused
    // as typed, and it addresses nothing meanwhile.
    for (const char* typed : {"12.5", "12abc"}) {
        SCOPED_TRACE(typed);
        env.messages.clear();
        test::retypeBox(text3, QString::fromLatin1(typed));
        // Typing passes through 1 and 12, which are rooms and are addressed, so the lines are
        // cleared once the text is whole; leaving the box must then send nothing.
        clearLines();
        QTest::keyClick(text3, Qt::Key_Tab);
        processPendingEvents();
        EXPECT_EQ(env.messages.texts(), QStringList{kRoomRange});
        EXPECT_TRUE(text3->hasFocus());
        EXPECT_EQ(lines(), QStringList());
    }

    env.messages.clear();
    env.messages.answers = {MessageAnswer::No};
    // 0 is in range but has to be confirmed: No keeps the focus in the box, Yes lets it go. The
    // text stays 0 between the two tries, so the question comes again.
    retypeRoom(QStringLiteral("0"));
    moveFocus(text3, text4);
    EXPECT_EQ(env.messages.texts(), QStringList{kRoomZero});
    EXPECT_EQ(env.messages.shown().value(0).buttons, MessageButtons::YesNo);
    EXPECT_TRUE(text3->hasFocus());

    env.messages.clear();
    env.messages.answers = {MessageAnswer::Yes};
    moveFocus(text3, text4);
    EXPECT_EQ(env.messages.texts(), QStringList{kRoomZero});
    EXPECT_TRUE(text4->hasFocus());
}

TEST_F(ChannelWindowTest, EachLiveControlSendsItsLines) {
    threeRooms();
    open();
    struct Case {
        const char* what;
        std::function<void()> act;
        QStringList lines;
    };
    // The order matters: a scene must be chosen before the sliders are unlocked, the store settles
    // the changed levels so that off asks nothing, and "Per Channel" (entry 10) unlocks the
    // channels' power-up lists before Combo1_4 is used.
    const Case cases[] = {
        {"scene 3 button", [this] { click(QStringLiteral("Command3_3")); }, {"ch:All", "sc: 3"}},
        {"scene 7 from the list",
         [this] { clickEntry(control<QListWidget>(QStringLiteral("lstScenes")), 7); },
         {"ch:All", "sc: 7"}},
        {"channel 3 level", [this] { releaseSlider(3, 50); }, {"cha: 3", "lev: 127"}},
        {"master level", [this] { releaseSlider(0, 100); }, {"cha: 0", "lev: 254"}},
        {"store", [this] { click(QStringLiteral("Command2")); }, {"CHA:0", "store"}},
        {"ident 7", [this] { click(QStringLiteral("Command1_7")); }, {"cha: 7", "com 8"}},
        {"ident all", [this] { click(QStringLiteral("Command1_0")); }, {"cha: 0", "com 8"}},
        {"group flag of channel 5",
         [this] { click(QStringLiteral("Check1_21")); },
         {"ADD:23", "CHA: 5", "DAT: 0"}},
        {"programming flag of the room",
         [this] { click(QStringLiteral("Check1_32")); },
         {"ADD:22", "CHA: 0", "DAT: 255"}},
        {"per channel power-up sends nothing", [this] { choose(QStringLiteral("Combo1_0"), 10); }, {}},
        {"power-up 75%", [this] { choose(QStringLiteral("Combo1_4"), 6); }, {"ADD:9", "CHA: 4", "DAT:191"}},
        {"power-up scene 2",
         [this] { choose(QStringLiteral("Combo1_4"), 2); },
         {"ADD:9", "CHA: 4", "DAT: 2"}},
        {"power-up last scene",
         [this] { choose(QStringLiteral("Combo1_5"), 0); },
         {"ADD:9", "CHA: 5", "DAT:5"}},
        {"room power-up 100%",
         [this] { choose(QStringLiteral("Combo1_0"), 5); },
         {"ADD:9", "CHA: 0", "DAT:255"}},
        {"channel type sends nothing", [this] { choose(QStringLiteral("cmboChType_0"), 2); }, {}},
        {"off", [this] { click(QStringLiteral("Command3_0")); }, {"off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearLines();
        c.act();
        // A slider's level is sent times 2.55 and cut to a whole number: 50 gives 127.5, sent as
        // 127, and 100 gives 254, because the double product falls just short of 255. The power-up
        // list differs at the top: 75% is sent as 191, but 100% as the full 255.
        EXPECT_EQ(lines(), c.lines);
        EXPECT_TRUE(env.messages.shown().isEmpty());
    }
    // The master level moved every channel's slider without sending; off leaves them at 0, disabled.
    for (int channel = 0; channel <= 15; ++channel) {
        auto* slider = control<FaderSlider>(QStringLiteral("Slider1_%1").arg(channel));
        EXPECT_EQ(slider->value(), 0);
        EXPECT_FALSE(slider->isEnabled());
    }
    // The room-wide programming flag checked and locked every channel's box.
    EXPECT_EQ(flag(40)->value(), 1);
    EXPECT_FALSE(flag(40)->isEnabled());
    // What the modules of room 4 now hold: the room-wide lines reached every channel.
    EXPECT_EQ(cable.sim.moduleMemory(4, 4, 9), 255);
    EXPECT_EQ(cable.sim.moduleMemory(4, 12, 22), 255);
    EXPECT_EQ(cable.sim.moduleMemory(5, 4, 9), 0);
}

// Tab and Shift+Tab through the whole editor land key releases on every flag box, list box and slider:
// none of them is changed, so nothing is written. A click that leaves a slider where it was writes
// nothing either; a key that moves one, or flips a flag, writes it once.
TEST_F(ChannelWindowTest, OnlyWhatTheUserChangesIsWritten) {
    threeRooms();
    open();
    activate();
    // Without a scene the sliders are disabled, and Tab would pass them by.
    click(QStringLiteral("Command3_3"));
    clearLines();
    box(QStringLiteral("Text3"))->setFocus(Qt::OtherFocusReason);
    processPendingEvents();
    const QStringList stops = tabAround(channel());
    EXPECT_TRUE(stops.contains(QStringLiteral("Check1_16"))) << stops.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(stops.contains(QStringLiteral("Combo1_0")));
    EXPECT_TRUE(stops.contains(QStringLiteral("Slider1_3")));
    tabAround(channel(), true);
    EXPECT_EQ(lines(), QStringList());

    auto* level = control<FaderSlider>(QStringLiteral("Slider1_3"));
    test::clickHandle(level);
    EXPECT_EQ(lines(), QStringList());
    typeKey(Qt::Key_Right);
    // The expected level is worked out from where the key left the slider, with the same factor of
    // 2.55, so the test does not depend on the size of a key's step.
    EXPECT_EQ(lines(), (QStringList{"cha: 3", QStringLiteral("lev: %1").arg(int(level->value() * 2.55))}));
    // With that edit unsaved, the Tab that reaches the room list chooses no room: nothing is asked.
    ASSERT_TRUE(control<QPushButton>(QStringLiteral("Command2"))->isEnabled());
    clearLines();
    tabAround(channel());
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(lines(), QStringList());

    // The room's group flag, ticked, cleared with Space.
    clearLines();
    // Box 16 is the group flag of channel 0, the whole room, and a row without stored flags shows
    // it ticked.
    ASSERT_EQ(flag(16)->value(), 1);
    flag(16)->setFocus(Qt::OtherFocusReason);
    processPendingEvents();
    typeKey(Qt::Key_Space);
    EXPECT_EQ(lines(), (QStringList{"ADD:23", "CHA: 0", "DAT: 0"}));

    // The room's power-up from 100% to the entry above.
    clearLines();
    control<QComboBox>(QStringLiteral("Combo1_0"))->setFocus(Qt::OtherFocusReason);
    processPendingEvents();
    // Entry 5 is 100%, so Up picks entry 4, which is sent as 4 itself and not as a percentage.
    typeKey(Qt::Key_Up);
    EXPECT_EQ(lines(), (QStringList{"ADD:9", "CHA: 0", "DAT: 4"}));
}

TEST_F(ChannelWindowTest, MasterSliderMovesTheOthersAndStoreWritesTheLevels) {
    threeRooms();
    open();
    click(QStringLiteral("Command3_2"));
    // The master goes first: moved after channel 3, it would put that slider back to 100.
    releaseSlider(0, 100);
    releaseSlider(3, 50);
    for (int channel : {1, 2, 15})
        EXPECT_EQ(control<FaderSlider>(QStringLiteral("Slider1_%1").arg(channel))->value(), 100);
    clearLines();
    click(QStringLiteral("Command2"));
    EXPECT_EQ(lines(), (QStringList{"CHA:0", "store"}));
    // A level is stored as the character with the code level + 32, in the Windows-1252 code page:
    // 50 is 82, 'R', and 100 is 132, which is U+201E in Unicode. The text has 15 characters for
    // channels 1 to 15, so channel 3 is at index 2 and the master has no place in it.
    QString expected(15, QChar(0x201E));
    expected[2] = QLatin1Char('R');
    // Scene 2's levels sit in Text6_1, as these boxes count from 0.
    EXPECT_EQ(box(QStringLiteral("Text6_1"))->text(), expected);
    EXPECT_FALSE(control<QPushButton>(QStringLiteral("Command2"))->isEnabled());
    // Storing fills the box; the table is read after the room is left.
    selectEntry(1);
    EXPECT_EQ(field(4, QStringLiteral("dimvals2")), expected);
    EXPECT_EQ(field(4, QStringLiteral("dimvals1")), QStringLiteral("NULL"));
}

TEST_F(ChannelWindowTest, SceneLevelsOfScenesAboveFourUseTheReboundFields) {
    // A blank has code 32 and so means level 0, and 'D' is 68 - 32 = 36. The text in dimvals2 is
    // one character short of the 15 a scene needs.
    QString levels(15, QLatin1Char(' '));
    levels[0] = QLatin1Char('D');
    setRooms(QStringLiteral("RoomNumber, RoomName, dimvals9, scene9Name, dimvals2"),
             {QStringLiteral("4, 'Kitchen', %1, 'Party', 'DDDDDDDDDDDDDD'").arg(quoted(levels))});
    open();
    click(QStringLiteral("Command3_2"));
    // Fourteen characters are no levels.
    EXPECT_EQ(control<FaderSlider>(QStringLiteral("Slider1_1"))->value(), 0);
    clickEntry(control<QListWidget>(QStringLiteral("lstScenes")), 9);
    EXPECT_EQ(control<FaderSlider>(QStringLiteral("Slider1_1"))->value(), 36);
    EXPECT_EQ(box(QStringLiteral("txtSceneName"))->text(), QStringLiteral("Party"));
    releaseSlider(2, 100);
    click(QStringLiteral("Command2"));
    clickEntry(control<QListWidget>(QStringLiteral("lstScenes")), 0);
    EXPECT_EQ(box(QStringLiteral("txtSceneName"))->text(), QStringLiteral("OFF"));
    EXPECT_FALSE(box(QStringLiteral("txtSceneName"))->isEnabled());
    QString stored = levels;
    // Channel 2 was set to 100, at index 1; the 'D' and the blanks of the other channels are kept.
    stored[1] = QChar(0x201E);
    EXPECT_EQ(field(4, QStringLiteral("dimvals9")), stored);
}

TEST_F(ChannelWindowTest, UnsavedSlidersAreOfferedOnceBeforeTheyAreLost) {
    threeRooms();
    open();
    click(QStringLiteral("Command3_1"));
    releaseSlider(5, 30);
    // With Yes the levels are stored before the new scene is sent, so they stay with scene 1,
    // where they were made.
    env.messages.answers = {MessageAnswer::Yes};
    clearLines();
    click(QStringLiteral("Command3_2"));
    EXPECT_EQ(env.messages.texts(), QStringList{kSaveSliders});
    EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Edits not saved"));
    EXPECT_EQ(lines(), (QStringList{"CHA:0", "store", "ch:All", "sc: 2"}));
    // 30 + 32 = 62, the code of '>', at index 4 for channel 5 of scene 1.
    EXPECT_EQ(box(QStringLiteral("Text6_0"))->text().at(4), QLatin1Char('>'));

    // This edit belongs to scene 2. With No it is dropped: dimvals2 stays NULL, while the 30
    // stored for scene 1 reaches the table.
    releaseSlider(5, 70);
    env.messages.clear();
    env.messages.answers = {MessageAnswer::No};
    clearLines();
    selectEntry(1);
    EXPECT_EQ(env.messages.texts(), QStringList{kSaveSliders});
    EXPECT_EQ(lines(), (QStringList{"ro 12", "ro:12"}));
    EXPECT_FALSE(control<QPushButton>(QStringLiteral("Command2"))->isEnabled());
    EXPECT_EQ(field(4, QStringLiteral("dimvals2")), QStringLiteral("NULL"));
    // SQL's substr() counts from 1, so its position 5 is index 4 of the text.
    EXPECT_EQ(field(4, QStringLiteral("substr(dimvals1, 5, 1)")), QStringLiteral(">"));
}

TEST_F(ChannelWindowTest, LeavingARowWritesEveryEncoding) {
    // The character '3' shows as a grayed box and must survive a save in which another flag
    // changes.
    const QString partial = flagsWith(4, QLatin1Char('3'), kDefaultFlags);
    setRooms(QStringLiteral("RoomNumber, RoomName, comment, PowerUp"),
             {QStringLiteral("4, 'Kitchen', %1, '5555555555555555'").arg(quoted(partial)),
              QStringLiteral("12, 'Hall', NULL, '5555555555555555'")});
    open();
    EXPECT_EQ(flag(4)->value(), rooms::kFlagGrayed);
    // Entry 6 of the first list unlocks the other channels' type lists, so it is chosen before the
    // one for channel 3.
    choose(QStringLiteral("cmboChType_0"), 6);
    choose(QStringLiteral("cmboChType_3"), 2);
    click(QStringLiteral("chkEnable_1"));
    click(QStringLiteral("chkEnable_3"));
    click(QStringLiteral("chkEnable_0"));
    choose(QStringLiteral("cmboRoomType"), 2);
    choose(QStringLiteral("cmboSceneOptions"), 3);
    click(QStringLiteral("Check1_21"));
    box(QStringLiteral("Text4"))->setText(QStringLiteral("Big Kitchen"));
    EXPECT_TRUE(env.messages.shown().isEmpty());
    selectEntry(1);

    const QString flags = flagsWith(21, QLatin1Char('0'), partial);
    // ChannelTypes is sixteen pairs of digits from channel 0 on: "06" comes first and "02" is the
    // fourth pair, for channel 3. ChannelEnable is a sum of bits: channel 1 gives 1, channel 3
    // gives 4 and box 0 gives 32768, together 32773. A set bit means a cleared box for a channel
    // but a ticked one for box 0. Entry 3 of the scene options is stored as 15, not as its index.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT RoomName, ChannelTypes, ChannelEnable, RoomType, SceneOptions, comment, "
                            "PowerUp FROM Rooms WHERE RoomNumber = 4")),
        QStringList{QStringLiteral("Big Kitchen|060000") + QStringLiteral("02") + QString(24, '0') +
                    QStringLiteral("| 32773| 2|15|") + flags + QStringLiteral("|5555555555555555")});
    // The row without flags shows the default ones, as every reader takes them, and leaving it writes
    // nothing; a flag the user changes writes them with the change.
    for (int box = 16; box < 32; ++box)
        EXPECT_EQ(flag(box)->value(), 1) << box;
    EXPECT_EQ(flag(0)->value(), 0);
    selectEntry(0);
    EXPECT_EQ(field(12, QStringLiteral("comment")), QStringLiteral("NULL"));
    selectEntry(1);
    click(QStringLiteral("Check1_3"));
    selectEntry(0);
    EXPECT_EQ(field(12, QStringLiteral("comment")), flagsWith(3, QLatin1Char('1'), kDefaultFlags));
}

TEST_F(ChannelWindowTest, DecodersShowThePackedFields) {
    // Character 1 lies below the blank, the lowest level character; SQL's char(1) puts it into the
    // row.
    const QString oddLevels = QChar(1) + QString(14, QLatin1Char('d'));
    setRooms(
        QStringLiteral("RoomNumber, RoomName, PowerUp, ChannelEnable, SceneOptions, RoomType, ChannelTypes, "
                       "dimvals1"),
        {QStringLiteral("4, 'A', 'A5F5555555555555', ' 32769', ' 2', '1', '0603', char(1) || '%1'")
             .arg(QString(14, QLatin1Char('d'))),
         QStringLiteral("5, 'B', '5555555555555555', '', '7', '9', '', NULL")});
    open();
    EXPECT_EQ(control<QComboBox>(QStringLiteral("Combo1_0"))->currentText(), QStringLiteral("Per Channel"));
    // PowerUp has one hex digit for each channel from 0 on, and the digit is the entry's index:
    // 'A' is entry 10, "Per Channel", '5' is 100%, and 'F' would be entry 15.
    EXPECT_EQ(control<QComboBox>(QStringLiteral("Combo1_1"))->currentText(), QStringLiteral("100%"));
    EXPECT_TRUE(control<QComboBox>(QStringLiteral("Combo1_1"))->isEnabled());
    // "F" is outside the list: the list is left without a choice, and the digit is kept.
    EXPECT_EQ(control<QComboBox>(QStringLiteral("Combo1_2"))->currentIndex(), -1);
    // 32769 is 32768 + 1: box 0 ticked and channel 1 cleared.
    EXPECT_FALSE(control<QCheckBox>(QStringLiteral("chkEnable_1"))->isChecked());
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("chkEnable_2"))->isChecked());
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("chkEnable_0"))->isChecked());
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cmboSceneOptions"))->currentText(),
              QStringLiteral("16 Scenes"));
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cmboRoomType"))->currentText(),
              QStringLiteral("Curtains & Blinds"));
    EXPECT_TRUE(control<QLabel>(QStringLiteral("Label7_2"))->isVisible());
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cmboChType_15"))->currentText(), QStringLiteral("Switch"));
    // The types are read padded at the front: "0603" holds channels 14 (outside its list) and 15.
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cmboChType_14"))->currentIndex(), -1);
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cmboChType_0"))->currentText(), QStringLiteral("Default"));
    click(QStringLiteral("Command3_1"));
    // A level character below the levels shows 0.
    EXPECT_EQ(control<FaderSlider>(QStringLiteral("Slider1_1"))->value(), 0);
    // 'd' has code 100, and 100 - 32 = 68.
    EXPECT_EQ(control<FaderSlider>(QStringLiteral("Slider1_2"))->value(), 68);

    selectEntry(1);
    // Values outside the lists leave them as they were; an empty mask enables every channel.
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cmboSceneOptions"))->currentText(),
              QStringLiteral("16 Scenes"));
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cmboRoomType"))->currentText(),
              QStringLiteral("Curtains & Blinds"));
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("chkEnable_1"))->isChecked());
    EXPECT_FALSE(control<QCheckBox>(QStringLiteral("chkEnable_0"))->isChecked());
    EXPECT_FALSE(control<QComboBox>(QStringLiteral("Combo1_1"))->isEnabled());
    EXPECT_EQ(control<QComboBox>(QStringLiteral("Combo1_1"))->toolTip(),
              QStringLiteral("To enable change top drop down to 'Per Channel'"));
    // Room 4 was only looked at: its odd level text and its power-up digit stay as they were.
    EXPECT_EQ(field(4, QStringLiteral("dimvals1")), oddLevels);
    EXPECT_EQ(field(4, QStringLiteral("PowerUp")), QStringLiteral("A5F5555555555555"));
    EXPECT_EQ(field(4, QStringLiteral("ChannelTypes")), QStringLiteral("0603"));
}

TEST_F(ChannelWindowTest, FlagOverwriteWarningGuardsPartialMasks) {
    const QString partial = flagsWith(5, QLatin1Char('3'), kDefaultFlags);
    setRooms(QStringLiteral("RoomNumber, RoomName, comment"),
             {QStringLiteral("4, 'Kitchen', %1").arg(quoted(partial))});
    open();
    ASSERT_EQ(flag(5)->value(), rooms::kFlagGrayed);
    EXPECT_EQ(flag(5)->text(), QStringLiteral("X"));

    // A plain flag would replace what the grayed one holds, so No must leave the box as it is and
    // send nothing.
    env.messages.answers = {MessageAnswer::No};
    click(QStringLiteral("Check1_5"));
    EXPECT_EQ(env.messages.texts(), QStringList{kOverwrite});
    EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Ignore loss of data"));
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(flag(5)->value(), rooms::kFlagGrayed);

    // Space on the grayed box: once confirmed, it becomes a plain checked flag.
    env.messages.clear();
    env.messages.answers = {MessageAnswer::Yes};
    QTest::keyClick(flag(5), Qt::Key_Space);
    EXPECT_EQ(env.messages.texts(), QStringList{kOverwrite});
    // Address 24 serves boxes 0 to 15; the flag becomes '1' in the text and goes out as 255.
    EXPECT_EQ(lines(), (QStringList{"ADD:24", "CHA: 5", "DAT: 255"}));
    EXPECT_EQ(flag(5)->value(), rooms::kFlagChecked);
    EXPECT_EQ(channel()->roomFlags().at(5), QLatin1Char('1'));

    // The room's house box over a channel's partial mask asks too; its channels follow it.
    channel()->setRoomFlags(partial);
    env.messages.clear();
    env.messages.answers = {MessageAnswer::Yes};
    clearLines();
    click(QStringLiteral("Check1_0"));
    EXPECT_EQ(env.messages.texts(), QStringList{kOverwrite});
    EXPECT_EQ(lines(), (QStringList{"ADD:24", "CHA: 0", "DAT: 255"}));
    // Box 0 stands for the whole room, so the sixteen flags of its group become '1', the '3' of
    // channel 5 among them, and that channel's own box is locked.
    EXPECT_EQ(channel()->roomFlags().left(16), QString(16, QLatin1Char('1')));
    EXPECT_FALSE(flag(5)->isEnabled());

    // Programming flags never ask.
    env.messages.clear();
    clearLines();
    click(QStringLiteral("Check1_37"));
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(lines(), (QStringList{"ADD:22", "CHA: 5", "DAT: 255"}));
}

TEST_F(ChannelWindowTest, AUsersClickNeverGraysABox) {
    threeRooms();
    open();
    FlagCheckBox* box = flag(7);
    // The box also has a grayed value; two full rounds of clicks show that they go between 1 and 0
    // without passing it.
    for (int expected : {1, 0, 1, 0}) {
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(box->value(), expected);
    }
}

TEST_F(ChannelWindowTest, DuplicateRoomNumbersAreNamed) {
    setRooms(QStringLiteral("RoomNumber, RoomName"),
             {QStringLiteral("4, 'Hall'"), QStringLiteral("12, 'Stairs'"), QStringLiteral("4, 'Porch'")});
    open();
    // Rows with equal numbers keep their table order, Hall before Porch, and both stay in the
    // list.
    EXPECT_EQ(entries(), (QStringList{"4   : Hall", "4   : Porch", "12  : Stairs"}));
    EXPECT_EQ(control<QLabel>(QStringLiteral("Label4"))->text(),
              QStringLiteral("Warning: Duplicate room number 4"));
}

TEST_F(ChannelWindowTest, ARowWithoutANumberKeepsNoneUntilTheUserGivesOneNoOtherRowHolds) {
    // PowerUp is NULL too, so a default written by merely showing the row would be noticed.
    setRooms(QStringLiteral("RoomNumber, RoomName, PowerUp"),
             {QStringLiteral("1, 'Hall', '5555555555555555'"), QStringLiteral("NULL, 'Shed', NULL")});
    const QString shedRow = QStringLiteral("SELECT RoomNumber, PowerUp FROM Rooms WHERE RoomName = 'Shed'");
    // The steps of open() are done one by one here, because open() would drop the lines sent on
    // showing the row, and those are what is checked.
    loadMainWindow();
    // Room 7 gives the main window a room of its own, so a change made by the editor would show.
    loadedControlPanel()->setRoomText(QStringLiteral("7"));
    processPendingEvents();
    clearLines();
    // Showing the row (the first, by number) addresses nothing and writes nothing into it.
    rooms::ChannelWindow* window = rooms::showChannelWindow();
    waitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 1000);
    processPendingEvents();
    EXPECT_EQ(box(QStringLiteral("Text3"))->text(), QString());
    EXPECT_EQ(entries(), (QStringList{"    : Shed", "1   : Hall"}));
    EXPECT_EQ(lines(), QStringList());
    EXPECT_EQ(mainRoomBox(), QStringLiteral("7"));
    EXPECT_EQ(gCurrentRoom, 7);
    // Room 7 stays addressed: nothing meant for this row goes to it.
    click(QStringLiteral("Command3_1"));
    click(QStringLiteral("Command1_3"));
    click(QStringLiteral("Command5"));
    EXPECT_EQ(lines(), QStringList());
    // Goes to Hall and back and then unloads the editor: each of these is a point at which the row
    // could be written.
    selectEntry(1);
    selectEntry(0);
    WindowRegistry::unload(WindowRegistry::byName(QStringLiteral("Channel")));
    processPendingEvents();
    EXPECT_EQ(rows(shedRow), QStringList{"NULL|NULL"});
    EXPECT_EQ(rows(QStringLiteral("SELECT RoomNumber FROM Rooms WHERE RoomName = 'Hall'")), QStringList{"1"});

    // A number another row holds is refused as the box is left; a free one is the row's.
    open();
    QLineEdit* text3 = box(QStringLiteral("Text3"));
    QLineEdit* text4 = box(QStringLiteral("Text4"));
    // The box is empty here, so the key makes "1", which is Hall's number.
    typeRoom(QStringLiteral("1"));
    moveFocus(text3, text4);
    EXPECT_EQ(env.messages.texts(), QStringList{"Room Number in use!"});
    EXPECT_TRUE(text3->hasFocus());
    // Neither leaving the row nor closing the window writes it.
    selectEntry(1);
    // Choosing Hall had no effect while the number is refused: the editor still shows the row
    // being edited.
    EXPECT_EQ(box(QStringLiteral("Text4"))->text(), QStringLiteral("Shed"));
    submitAllPendingEdits();
    EXPECT_EQ(rows(shedRow), QStringList{"NULL|NULL"});
    env.messages.clear();
    retypeRoom(QStringLiteral("2"));
    moveFocus(text3, text4);
    EXPECT_EQ(env.messages.texts(), QStringList());
    selectEntry(1);
    EXPECT_EQ(rows(shedRow), QStringList{"2|NULL"});
    // The row keeps its own number when shown again and left.
    selectEntry(1);
    // The number 2 is in use by this very row, which must not count as another one.
    moveFocus(box(QStringLiteral("Text3")), text4);
    EXPECT_EQ(env.messages.texts(), QStringList());
}

TEST_F(ChannelWindowTest, ARoomTheMainRoomBoxCannotAddressIsNeverCopiedIntoIt) {
    struct Case {
        const char* number;
        QStringList lines;  // what opening the editor on the row sends
        const char* mainRoom;
        int currentRoom;
    };
    // The first entry is the largest signed 64-bit number and -1e308 is near the lower end of a
    // double; neither may wrap or be cut into a room that exists. Where a room is addressed, the
    // last line is the repeat sent when the window is activated.
    const Case cases[] = {
        {"9223372036854775807", {}, "7", 7},
        {"-4", {}, "7", 7},
        {"-1e308", {}, "7", 7},
        {"'abc'", {}, "7", 7},
        // The editor addresses rooms up to 1000; the main window's box stays on its own room.
        {"300", {"ro  44, 1", "ro  44, 1"}, "7", 300},
        // A fraction is no room: neither the editor nor the main window addresses the 14 it rounds to.
        {"13.5", {}, "7", 7},
        // The main window addresses the room the editor does.
        {"9", {"ro 9", "ro:9", "ro 9"}, "9", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // The number goes into the SQL as written, so a case can also be a text, quotes included.
        setRooms(QStringLiteral("RoomNumber, RoomName"), {QString::fromLatin1(c.number) + ", 'Hall'"});
        loadMainWindow();
        // Typed after loading, so that room 7 is known to be addressed before the editor opens.
        retypeMainRoom(QStringLiteral("7"));
        clearLines();
        rooms::ChannelWindow* window = rooms::showChannelWindow();
        waitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 1000);
        processPendingEvents();
        EXPECT_EQ(lines(), c.lines);
        EXPECT_EQ(mainRoomBox(), QString::fromLatin1(c.mainRoom));
        EXPECT_EQ(gCurrentRoom, c.currentRoom);
        // The Room setting goes with the main window's box and not with gCurrentRoom: for 300 it
        // stays at 7.
        EXPECT_EQ(config(QStringLiteral("Room")).toString(), QString::fromLatin1(c.mainRoom));
        // The next case needs a main window and an editor loaded from its own rows.
        test::unloadAllWindows();
    }
}

TEST_F(ChannelWindowTest, MoreThan513RoomsAreAllListed) {
    QStringList many;
    // arg() fills both %1 marks, so 5 gives "5, 'Room 5'".
    for (int room = 1; room <= 600; ++room)
        many.append(QStringLiteral("%1, 'Room %1'").arg(room));
    setRooms(QStringLiteral("RoomNumber, RoomName"), many);
    open();
    ASSERT_EQ(roomList()->count(), 600);
    EXPECT_TRUE(gRoomPresent[600]);
    // Rows count from 0, so row 549 is room 550, sent as 38 + 2 * 256. The row is set directly and
    // selectRoom() is called in place of a click.
    roomList()->setCurrentRow(549);
    channel()->selectRoom();
    EXPECT_EQ(box(QStringLiteral("Text3"))->text(), QStringLiteral("550"));
    EXPECT_EQ(lines(), QStringList{"ro  38, 2"}) << "the main window's room box cannot address it";
}

// An emptied name is stored as one blank (ShownRowsTest has the boxes' cases); the box keeps what is
// typed, and a text the user never touched is not written for the focus passing through its box.
TEST_F(ChannelWindowTest, NamesAndTextsNeverStayEmpty) {
    threeRooms();
    open();
    QLineEdit* name = box(QStringLiteral("Text4"));
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Delete);
    EXPECT_EQ(name->text(), QString());
    QLineEdit* description = box(QStringLiteral("Text1_3"));
    moveFocus(description, box(QStringLiteral("Text7")));
    EXPECT_EQ(description->text(), QString());
    QTest::keyClick(name, Qt::Key_Return);
    // The number is padded to four characters, then come a colon and a blank; the stored blank
    // name adds the second blank at the end.
    EXPECT_EQ(roomList()->item(0)->text(), QStringLiteral("4   :  "));
    EXPECT_EQ(field(4, QStringLiteral("RoomName")), QStringLiteral(" "));
    // Enter in the name box rebuilds the list with what was typed.
    QTest::keyClicks(name, QStringLiteral("Scullery"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(roomList()->item(0)->text(), QStringLiteral("4   : Scullery"));
    EXPECT_EQ(field(4, QStringLiteral("RoomName")), QStringLiteral("Scullery"));
    EXPECT_EQ(field(4, QStringLiteral("Channel3Description")), QStringLiteral("NULL"));
}

// A project opened before its room names' column was declared a number (the open refuses such a file
// now): a typed name the table refuses is said when the room is left, and the stored name stays.
TEST_F(ChannelWindowTest, ANameTheTableRefusesIsSaidAndTheStoredNameStays) {
    threeRooms();
    // SQLite lets an INTEGER column hold a text that is no number, so the old names can be copied
    // over and shown. The script runs before open(), so that the editor reads the changed table.
    test::runSqliteScript(defaultDatabase(),
                          QStringLiteral("ALTER TABLE Rooms RENAME COLUMN RoomName TO NameBefore;"
                                         "ALTER TABLE Rooms ADD COLUMN RoomName INTEGER;"
                                         "UPDATE Rooms SET RoomName = NameBefore;"));
    open();
    QLineEdit* name = box(QStringLiteral("Text4"));
    ASSERT_EQ(name->text(), QStringLiteral("Kitchen"));
    name->setFocus(Qt::OtherFocusReason);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Scullery"));
    EXPECT_EQ(test::clippedTexts(channel()), QStringList());

    // Leaving the room is what tries to write the name and so brings the message.
    selectEntry(1);

    EXPECT_EQ(env.messages.texts(), QStringList{QStringLiteral("Data type conversion error.")});
    EXPECT_EQ(rows(QStringLiteral("SELECT RoomNumber, RoomName FROM Rooms ORDER BY RoomNumber")),
              (QStringList{"4|Kitchen", "12|Hall", "300|Annex"}));
}

TEST_F(ChannelWindowTest, DeletingRooms) {
    threeRooms();
    open();
    selectEntry(1);
    // One answer is queued, and the first question uses it up. With none queued, as in the later
    // steps, the delete goes ahead.
    env.messages.answers = {MessageAnswer::Cancel};
    click(QStringLiteral("Delete"));
    EXPECT_EQ(env.messages.texts(), QStringList{QStringLiteral("Delete current record.  Are you sure?")});
    EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Delete Confirm"));
    EXPECT_EQ(roomList()->count(), 3);

    env.messages.clear();
    click(QStringLiteral("Delete"));
    EXPECT_EQ(entries(), (QStringList{"4   : Kitchen", "300 : Annex"}));
    // Room 300 moves up into row 1 and is shown at once.
    EXPECT_EQ(roomList()->currentRow(), 1);
    EXPECT_EQ(box(QStringLiteral("Text3"))->text(), QStringLiteral("300"));
    EXPECT_EQ(rows(QStringLiteral("SELECT RoomNumber FROM Rooms ORDER BY RoomNumber")),
              (QStringList{"4", "300"}));
    EXPECT_FALSE(gRoomPresent[12]);

    // The last row of the list gives way to the one before it; the only row stays.
    click(QStringLiteral("Delete"));
    EXPECT_EQ(entries(), QStringList{"4   : Kitchen"});
    EXPECT_EQ(box(QStringLiteral("Text3"))->text(), QStringLiteral("4"));
    // Even for the only row the confirmation is asked first, and the refusal follows it.
    env.messages.clear();
    click(QStringLiteral("Delete"));
    EXPECT_EQ(env.messages.texts(),
              (QStringList{QStringLiteral("Delete current record.  Are you sure?"),
                           QStringLiteral("Can't delete the last record.  Edit it rather "
                                          "than deleting it.")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT RoomNumber FROM Rooms")), QStringList{"4"});
}

TEST_F(ChannelWindowTest, FadeButtonsAndTheMasterOverwrite) {
    setRooms(QStringLiteral("RoomNumber, RoomName, Channel3Faderates"),
             {QStringLiteral("4, 'Kitchen', '1433CF3394'")});
    int shown = 0;
    // Counting the calls shows whether a click got as far as opening the fade rates.
    rooms::roomEditorCompanions().showFadeRates = [&shown] { ++shown; };
    open();
    auto* fadeRates = WindowRegistry::instance<StubFadeRatesWindow>();
    fadeRates->show();
    click(QStringLiteral("cmdFade_3"));
    EXPECT_FALSE(fadeRates->isVisible());
    EXPECT_EQ(gFadeRateChannel, 3);
    EXPECT_EQ(shown, 1);

    env.messages.answers = {MessageAnswer::Cancel};
    click(QStringLiteral("cmdFade_0"));
    EXPECT_EQ(env.messages.texts(),
              QStringList{QStringLiteral(
                  "Warining: Editing master will reset individual channel values.  Continue?")});
    EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Overwrite Warning"));
    // Cancel leaves the chosen channel at 3 and opens nothing.
    EXPECT_EQ(gFadeRateChannel, 3);
    EXPECT_EQ(shown, 1);
    click(QStringLiteral("cmdFade_0"));
    EXPECT_EQ(gFadeRateChannel, 0);
    EXPECT_EQ(shown, 2);
    // Channel 3 had rates of its own and channel 9 had none stored; once the master is accepted
    // both are Default, and nothing is sent for it.
    EXPECT_EQ(channel()->fadeRates(3), QStringLiteral("Default"));
    EXPECT_EQ(channel()->fadeRates(9), QStringLiteral("Default"));
    EXPECT_TRUE(lines().isEmpty());
    // The editor holds the changed rates until it is unloaded, which writes the row.
    WindowRegistry::unload(channel());
    processPendingEvents();
    EXPECT_EQ(field(4, QStringLiteral("Channel3Faderates")), QStringLiteral("Default"));
}

TEST_F(ChannelWindowTest, IgnoreOptionsWarningOncePerWindow) {
    threeRooms();
    int shown = 0;
    rooms::roomEditorCompanions().showIgnoreOptions = [&shown] { ++shown; };
    open();
    auto* button = control<QPushButton>(QStringLiteral("Command8"));
    EXPECT_FALSE(button->isVisible());
    // The text is a number made of option bits; 2 is the one that shows the button, and it works
    // at once on an editor already open.
    loadedControlPanel()->setOptionFlagsText(QStringLiteral("2"));
    EXPECT_TRUE(button->isVisible());

    env.messages.answers = {MessageAnswer::Cancel};
    click(QStringLiteral("Command8"));
    EXPECT_EQ(shown, 0);
    click(QStringLiteral("Command8"));
    click(QStringLiteral("Command8"));
    // Of the three clicks, the first is cancelled, the second asks again and goes on, and the
    // third goes on without asking. That makes two messages and two openings.
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(env.messages.shown().size(), 2);
    EXPECT_EQ(env.messages.shown()[1].text,
              QStringLiteral(
                  "Warning. The Ignore Editor is intended for expert users only.\r\nThis functionality "
                  "will only work with modules with BARCODE \r\nserial numbers grater than XXXXX 170.\r\n"
                  "IF YOU ARE UNSURE PLEASE DON'T CONTINUE!"));
    EXPECT_EQ(env.messages.shown()[1].title, QStringLiteral("Uploading Warning"));
    EXPECT_EQ(env.messages.shown()[1].icon, MessageIcon::Exclamation);

    // Closing unloads the editor and its Ignore Options window; the next one asks again.
    auto* ignore = WindowRegistry::instance<StubIgnoreWindow>();
    // A QPointer turns null when its widget is destroyed, so it can be tested afterwards where a
    // plain pointer could not.
    QPointer<QWidget> ignoreWindow(ignore);
    channel()->close();
    processPendingEvents();
    // A widget given to deleteLater() goes only when its deferred delete is delivered, which
    // processing events outside a running event loop need not do.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(channel(), nullptr);
    EXPECT_TRUE(ignoreWindow.isNull());
    open();
    EXPECT_TRUE(control<QPushButton>(QStringLiteral("Command8"))->isVisible());
    click(QStringLiteral("Command8"));
    // open() cleared the messages, so this one question belongs to the new window; the count of
    // openings goes on from 2 to 3.
    EXPECT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(shown, 3);
}

TEST_F(ChannelWindowTest, ClosingAndQuittingWriteTheRow) {
    threeRooms();
    open();
    box(QStringLiteral("Text4"))->setText(QStringLiteral("Pantry"));
    // Writes the row without leaving it or closing the window.
    submitAllPendingEdits();
    EXPECT_EQ(field(4, QStringLiteral("RoomName")), QStringLiteral("Pantry"));
    box(QStringLiteral("Text7"))->setText(QStringLiteral("north wing"));
    // Another window unloads the editor by name.
    WindowRegistry::unload(WindowRegistry::byName(QStringLiteral("Channel")));
    EXPECT_EQ(field(4, QStringLiteral("Options")), QStringLiteral("north wing"));
}

TEST_F(ChannelWindowTest, SliderTipsFollowTheRoomType) {
    threeRooms();
    open();
    click(QStringLiteral("Command3_1"));
    auto* slider = control<FaderSlider>(QStringLiteral("Slider1_4"));
    slider->setValue(60);
    EXPECT_EQ(slider->toolTip(), QStringLiteral("60%"));
    // The type decides whether the tip gives a percentage or a relay. The value is then moved by
    // one, to 61, so that the tip is made anew.
    choose(QStringLiteral("cmboRoomType"), 2);
    slider->setValue(61);
    EXPECT_EQ(slider->toolTip(), QStringLiteral("Relay B"));
    EXPECT_FALSE(control<QLabel>(QStringLiteral("Label7_0"))->isVisible());
    choose(QStringLiteral("cmboRoomType"), 1);
    EXPECT_TRUE(control<QLabel>(QStringLiteral("Label7_0"))->isVisible());
}

TEST_F(ChannelWindowTest, ChannelTypesAndPowerUpFramesShareTheirPlace) {
    threeRooms();
    open();
    auto* powerUp = control<QGroupBox>(QStringLiteral("framePowerUp"));
    auto* types = control<QGroupBox>(QStringLiteral("frameChannelType"));
    // Both frames take the same rectangle, so just one of them may be visible at a time; chkChType
    // switches between them.
    EXPECT_EQ(powerUp->geometry(), types->geometry());
    EXPECT_TRUE(powerUp->isVisible());
    EXPECT_FALSE(types->isVisible());
    click(QStringLiteral("chkChType"));
    EXPECT_FALSE(powerUp->isVisible());
    EXPECT_TRUE(types->isVisible());
    EXPECT_FALSE(control<QComboBox>(QStringLiteral("cmboChType_3"))->isEnabled());
    choose(QStringLiteral("cmboChType_0"), 6);
    EXPECT_TRUE(control<QComboBox>(QStringLiteral("cmboChType_3"))->isEnabled());
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cmboChType_3"))->toolTip(),
              QStringLiteral("Select Type of device for channel"));
}

TEST_F(ChannelWindowTest, ResizeToggle) {
    threeRooms();
    rooms::ChannelWindow* window = open();
    // Loading already toggled a window taller than the screen.
    const bool startsTall = pixelsToTwips(window->height()) > 10000;
    // Heights are in twips, 1440 to the inch: 9200 is the short form and 10962 the tall one, while
    // a window that starts tall has 10365 until its first toggle. A tall start therefore needs two
    // clicks to reach 10962, and a short start needs one.
    EXPECT_EQ(window->height(), twipsToPixels(startsTall ? 10365 : 9200));
    const int deleteTop = control<QPushButton>(QStringLiteral("Delete"))->geometry().top();
    click(QStringLiteral("cmdResize"));
    if (startsTall) {
        EXPECT_EQ(window->height(), twipsToPixels(9200));
        click(QStringLiteral("cmdResize"));
    }
    EXPECT_EQ(window->height(), twipsToPixels(10962));
    EXPECT_EQ(window->width(), twipsToPixels(15300));
    const int tallTop = control<QPushButton>(QStringLiteral("Delete"))->geometry().top();
    // The Delete button moves down with the taller window and up again with the short one.
    EXPECT_GT(tallTop, deleteTop);
    click(QStringLiteral("cmdResize"));
    EXPECT_EQ(window->height(), twipsToPixels(9200));
    EXPECT_LT(control<QPushButton>(QStringLiteral("Delete"))->geometry().top(), tallTop);
}

TEST_F(ChannelWindowTest, HelpContexts) {
    threeRooms();
    QList<QUrl> opened;
    // The opener records the page instead of showing it, so the click on Command7 can be counted.
    setHelpOpener([&opened](const QUrl& page) {
        opened.append(page);
        return true;
    });
    open();
    // The groups of flag boxes have contexts of their own: 2030 for box 20, 2040 for box 40 and
    // 2050 for box 4.
    const std::pair<const char*, int> contexts[] = {
        {"Text3", 2120},      {"Text4", 2120},     {"Command5", 2010},
        {"Command1_4", 2020}, {"Check1_20", 2030}, {"Check1_40", 2040},
        {"Check1_4", 2050},   {"Combo1_3", 2060},  {"cmboChType_3", 2060},
        {"Text1_3", 2070},    {"Text7", 2100},     {"Text5_1", 2110},
        {"Command3_2", 2110}, {"Command2", 2110},  {"Command7", 2000},
        {"txtChType", 2000},  {"List1", 0}};
    for (const auto& [name, context] : contexts)
        EXPECT_EQ(helpContextOf(channel()->findChild<QWidget*>(QString::fromLatin1(name))), context) << name;
    click(QStringLiteral("Command7"));
    ASSERT_EQ(opened.size(), 1);
    setHelpOpener({});
}

TEST_F(ChannelWindowTest, TheMenuOpensTheEditorAndTheOptionBitShowsItsIgnoreButton) {
    threeRooms();
    // Set before loadMainWindow(), so the bit is there from the start, unlike in the test that
    // changes it with the editor open.
    setConfig(QStringLiteral("config2"), 2);
    loadMainWindow();
    QAction* item = menuItem(QStringLiteral("mnuChannelControls"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    // The option bit alone loads no editor.
    EXPECT_EQ(channel(), nullptr);
    item->trigger();
    processPendingEvents();
    ASSERT_NE(channel(), nullptr);
    EXPECT_TRUE(channel()->isVisible());
    EXPECT_TRUE(control<QPushButton>(QStringLiteral("Command8"))->isVisible());
}

TEST_F(ChannelWindowTest, LoadedHiddenForOtherWindows) {
    // A type text of one pair is padded at the front to sixteen pairs, so "05" belongs to channel
    // 15, and channel 0 reads as entry 0.
    setRooms(QStringLiteral("RoomNumber, RoomName, ChannelTypes"), {QStringLiteral("4, 'Kitchen', '05'")});
    loadMainWindow();
    // Loads the editor without showing it; its values can be read all the same.
    rooms::ChannelWindow* window = rooms::loadChannelWindow();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cmboChType_0"))->currentIndex(), 0);
    EXPECT_EQ(window->channelTypeChoice(15), 5);
}

}  // namespace

#include "channel_window_test.moc"
