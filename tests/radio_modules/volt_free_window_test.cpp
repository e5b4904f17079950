// The volt-free and PIR window against the simulated installation and the default project: the lists
// of each mode, showing, saving, adding and deleting rows as sqlite3 sees them, Update and Ident on the
// wire with the module's pauses, refusals, and uploads that fail or are cancelled.
#include "radio_modules_fixture.h"

#include "../database/database_test_support.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "link/uploading_dialog.h"
#include "shell/control_panel.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"
#include "volt_free_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>

using namespace kestal;
using radio::VoltFreeWindow;

namespace {

const QString kRowsQuery =
    QStringLiteral("SELECT RoomNumber, ChannelNumber, type, data, notes FROM voltFreePIR ORDER BY rowid");

class VoltFreeWindowTest : public test::RadioModulesFixture {
  protected:
    VoltFreeWindow* open(const QString& item) {
        if (!mainWindow())
            loadProgram();
        runMenu(item);
        clearLines();
        return window();
    }
    static VoltFreeWindow* window() { return WindowRegistry::loaded<VoltFreeWindow>(); }
    template <class W>
    static W* control(const QString& name) {
        return window()->findChild<W*>(name);
    }
    static QListWidget* list() { return control<QListWidget>(QStringLiteral("List1")); }
    static QStringList listLines() {
        QStringList lines;
        for (int i = 0; i < list()->count(); ++i)
            lines << list()->item(i)->text();
        return lines;
    }
    void chooseLine(int line) {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualItemRect(list()->item(line)).center());
        processPendingEvents();
    }
    void press(const QString& button) { click(window(), button); }
    static void choose(const QString& combo, int index) { control<QComboBox>(combo)->setCurrentIndex(index); }
    static bool rowButtonsEnabled() {
        bool all = true;
        bool any = false;
        for (const char* name : {"cmdSave", "cmdDelete", "cmdIdent", "Command1"}) {
            const bool enabled = control<QPushButton>(QString::fromLatin1(name))->isEnabled();
            all = all && enabled;
            any = any || enabled;
        }
        EXPECT_EQ(all, any) << "the four row buttons go together";
        return all;
    }
    void insertRow(const QString& values) {
        test::sqliteQuery(
            defaultDatabase(),
            QStringLiteral(
                "INSERT INTO voltFreePIR (RoomNumber, ChannelNumber, type, data, notes) VALUES (%1)")
                .arg(values));
    }
};

TEST_F(VoltFreeWindowTest, PirModeListsTheSeededRowAndUpdatesItsModuleWithPauses) {
    VoltFreeWindow* pir = open(QStringLiteral("mnuPIR"));
    ASSERT_NE(pir, nullptr);
    EXPECT_EQ(pir->objectName(), QStringLiteral("VoltFree"));
    EXPECT_EQ(pir->windowTitle(), QStringLiteral("PIR Setup"));
    EXPECT_EQ(test::clippedTexts(pir), QStringList());
    EXPECT_EQ(listLines(), QStringList{"Room 4 (Default Room) Channel 15"});
    EXPECT_FALSE(rowButtonsEnabled()) << "no line chosen yet";

    chooseLine(0);
    EXPECT_TRUE(rowButtonsEnabled());
    EXPECT_TRUE(env.messages.shown().isEmpty()) << "showing a row asks nothing";
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtData"))->text(), QStringLiteral("5A00C00007FE"));
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("Text1_1"))->text(), QStringLiteral("3"));
    EXPECT_EQ(control<QSlider>(QStringLiteral("Slider1"))->value(), -100);
    EXPECT_EQ(pir->lightLevelDragText(), QStringLiteral("Ignore light level"));
    EXPECT_EQ(control<QCheckBox>(QStringLiteral("Check2_0"))->text(), QStringLiteral("PIR Movement"));
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("Check2_6"))->isEnabled());
    EXPECT_FALSE(control<QCheckBox>(QStringLiteral("Check2_5"))->isEnabled());
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cmboRoom"))->currentText(),
              QStringLiteral("Room  4 (Default Room)"));
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cmboChannel"))->currentText(),
              QStringLiteral("Channel  15"));
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cmboRoom"))->count(), 1024);

    watchMainWindow();
    press(QStringLiteral("Command1"));
    EXPECT_EQ(lines(),
              (QStringList{"ro:4", "ch:15", "add: 51", "dat: 90", "add: 52", "dat: 0", "add: 11", "dat: 192",
                           "add: 12", "dat: 0", "add: 13", "dat: 7", "add: 37", "dat: 254"}));
    // The module's second after each of the first five writes.
    const QList<sim::SimInstallation::TimedLine>& timed = cable.sim.timedLines();
    for (int write = 0; write < 5; ++write)
        EXPECT_GE(timed[4 + 2 * write].atMs - timed[3 + 2 * write].atMs, 1000) << write;
    EXPECT_EQ(cable.sim.moduleMemory(4, 15, 51), 90);
    EXPECT_EQ(cable.sim.moduleMemory(4, 15, 37), 254);
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
    EXPECT_TRUE(pir->isEnabled());

    clearLines();
    press(QStringLiteral("cmdIdent"));
    EXPECT_EQ(lines(), (QStringList{"ro:4", "ch:15", "com:8"}));
}

TEST_F(VoltFreeWindowTest, AddSaveAndDeleteLeaveTheRowsWithTheirLeadingBlanks) {
    loadProgram();
    loadedControlPanel()->setRoomText(QStringLiteral("12"));
    VoltFreeWindow* vfr = open(QStringLiteral("mnuVoltFree"));
    ASSERT_NE(vfr, nullptr);
    EXPECT_EQ(vfr->windowTitle(), QStringLiteral("Volt Free Module Properties"));
    EXPECT_EQ(test::clippedTexts(vfr), QStringList());
    EXPECT_EQ(listLines(), QStringList()) << "the seeded row is a PIR";
    EXPECT_EQ(control<QCheckBox>(QStringLiteral("Check2_0"))->text(), QStringLiteral("Normally Open"));

    // The main window's room, and channel 15 for its "ALL".
    press(QStringLiteral("cmdAdd"));
    EXPECT_EQ(rows(kRowsQuery), (QStringList{"4|15|PIR|5A00C00007FE| ", " 12| 15|VFR|00007F000000| "}));
    EXPECT_EQ(listLines(), QStringList{"Room  12 Channel  15"});
    EXPECT_EQ(list()->currentRow(), 0);
    EXPECT_TRUE(rowButtonsEnabled());

    // Room 300 on channel 3, contacts closed: saved with the blanks of the number conversion.
    choose(QStringLiteral("cmboRoom"), 300);
    choose(QStringLiteral("cmboChannel"), 2);
    press(QStringLiteral("Command2"));
    press(QStringLiteral("cmdSave"));
    EXPECT_EQ(rows(kRowsQuery).value(1), QStringLiteral(" 300| 3|VFR|00007F7F0000| "));
    clearLines();
    press(QStringLiteral("cmdIdent"));
    EXPECT_EQ(lines(), (QStringList{"ro:44,1", "ch:3", "com:8"}));
    clearLines();
    press(QStringLiteral("Command1"));
    EXPECT_EQ(lines().mid(0, 4), (QStringList{"ro:44,1", "ch:3", "add: 51", "dat: 0"}));
    EXPECT_EQ(cable.sim.moduleMemory(300, 3, 12), 0x7F);

    // A second row (a room above 255 in the list is not taken: the main window's), then edits left
    // unsaved when the first line is chosen: the user is asked.
    press(QStringLiteral("cmdAdd"));
    EXPECT_EQ(listLines(), (QStringList{"Room  300 Channel  3", "Room  12 Channel  3"}));
    EXPECT_EQ(list()->currentRow(), 1);
    press(QStringLiteral("Command3"));
    env.messages.answers = {MessageAnswer::No};
    chooseLine(0);
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text, QStringLiteral("Save changes?"));
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Save Warning"));
    EXPECT_EQ(rows(kRowsQuery).value(2), QStringLiteral(" 12| 3|VFR|00007F7F0000| ")) << "not saved";
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtData"))->text(), QStringLiteral("00007F7F0000"));

    // A refresh keeps the chosen row and its edits.
    press(QStringLiteral("Command3"));
    press(QStringLiteral("cmdRefresh"));
    EXPECT_EQ(list()->currentRow(), 0);
    EXPECT_TRUE(rowButtonsEnabled());
    EXPECT_FALSE(control<QCheckBox>(QStringLiteral("Check2_0"))->isChecked());

    // Delete the first; the line in its place is shown.
    env.messages.clear();
    press(QStringLiteral("cmdDelete"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Delete current record.  Are you sure?"});
    EXPECT_EQ(rows(kRowsQuery).size(), 2);
    EXPECT_EQ(listLines(), QStringList{"Room  12 Channel  3"});
    EXPECT_EQ(list()->currentRow(), 0);
    env.messages.answers = {MessageAnswer::Cancel};
    press(QStringLiteral("cmdDelete"));
    EXPECT_EQ(rows(kRowsQuery).size(), 2);
    press(QStringLiteral("cmdDelete"));
    EXPECT_EQ(rows(kRowsQuery), QStringList{"4|15|PIR|5A00C00007FE| "});

    // The table's last row stays.
    runMenu(QStringLiteral("mnuPIR"));
    chooseLine(0);
    env.messages.clear();
    press(QStringLiteral("cmdDelete"));
    EXPECT_EQ(env.messages.texts(),
              (QStringList{"Delete current record.  Are you sure?",
                           "Can't delete the last record.  Edit it rather than deleting it."}));
    EXPECT_EQ(rows(kRowsQuery).size(), 1);
}

// The row shown, deleted by another program meanwhile: saving an edit of it, and deleting it, each say the
// input module is no longer in the project file; nothing else changes.
TEST_F(VoltFreeWindowTest, ARowDeletedByAnotherProgramIsSaidWhenItIsSavedOrDeleted) {
    loadProgram();
    loadedControlPanel()->setRoomText(QStringLiteral("12"));
    ASSERT_NE(open(QStringLiteral("mnuVoltFree")), nullptr);
    press(QStringLiteral("cmdAdd"));
    press(QStringLiteral("cmdAdd"));
    ASSERT_EQ(listLines().size(), 2);
    // The row shown, the one added last.
    test::sqliteQuery(
        defaultDatabase(),
        QStringLiteral("DELETE FROM voltFreePIR WHERE rowid = (SELECT max(rowid) FROM voltFreePIR);"));
    const QString gone = QStringLiteral(
                             "The input module is no longer in the project file '%1' (another program "
                             "may have deleted it): the change was not kept.")
                             .arg(defaultDatabase());
    env.messages.clear();
    press(QStringLiteral("Command2"));
    press(QStringLiteral("cmdSave"));
    EXPECT_EQ(env.messages.texts(), QStringList{gone});
    env.messages.clear();
    press(QStringLiteral("cmdDelete"));
    EXPECT_EQ(env.messages.texts(),
              (QStringList{QStringLiteral("Delete current record.  Are you sure?"), gone}));
    EXPECT_EQ(rows(kRowsQuery), (QStringList{"4|15|PIR|5A00C00007FE| ", " 12| 15|VFR|00007F000000| "}));
    EXPECT_EQ(test::clippedTexts(window()), QStringList());
}

// A room or channel box typed with text that only starts with a number names no room or channel: Save
// writes the room and channel the lists show into the boxes and stores those, never "5abc", and Ident
// then addresses that module.
// The main window's room box left holding text it refuses (emptied, a fraction) when the user switches
// to this window: Add takes the room in force, never 0 or the fraction rounded.
TEST_F(VoltFreeWindowTest, AddTakesTheMainRoomInForceWhileItsBoxHoldsRefusedText) {
    loadProgram();
    loadedControlPanel()->setRoomText(QStringLiteral("12"));
    VoltFreeWindow* vfr = open(QStringLiteral("mnuVoltFree"));
    ASSERT_NE(vfr, nullptr);
    const auto* roomBox = mainWindow()->findChild<QLineEdit*>(QStringLiteral("Text2"));
    QStringList added;
    for (const char* typed : {"", "4.5"}) {
        SCOPED_TRACE(typed);
        retypeMainRoomBoxAndSwitchTo(QString::fromLatin1(typed), vfr);
        test::clickControl(control<QPushButton>(QStringLiteral("cmdAdd")));
        added << QStringLiteral(" 12| 15|VFR|00007F000000| ");
        EXPECT_EQ(rows(kRowsQuery).mid(1), added);
        EXPECT_EQ(roomBox->text(), QString::fromLatin1(typed));
    }
    EXPECT_EQ(test::clippedTexts(vfr), QStringList());
}

TEST_F(VoltFreeWindowTest, ARoomOrChannelBoxThatOnlyStartsWithANumberIsSavedAsTheListsShowIt) {
    VoltFreeWindow* pir = open(QStringLiteral("mnuPIR"));
    chooseLine(0);
    pir->activateWindow();
    processPendingEvents();
    EXPECT_EQ(test::clippedTexts(pir), QStringList());
    test::retypeBox(control<QLineEdit>(QStringLiteral("txtRoom")), QStringLiteral("5abc"));
    test::retypeBox(control<QLineEdit>(QStringLiteral("txtChannel")), QStringLiteral("3 x"));
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cmboRoom"))->currentIndex(), 5) << "typed 5, then letters";
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cmboChannel"))->currentIndex(), 2);
    env.messages.clear();
    press(QStringLiteral("cmdSave"));
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtRoom"))->text(), QStringLiteral(" 5"));
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtChannel"))->text(), QStringLiteral(" 3"));
    EXPECT_EQ(rows(kRowsQuery), QStringList{" 5| 3|PIR|5A00C00007FE| "});
    clearLines();
    press(QStringLiteral("cmdIdent"));
    EXPECT_EQ(lines(), (QStringList{"ro:5", "ch:3", "com:8"}));
}

TEST_F(VoltFreeWindowTest, BadRowsAreSkippedAndAnUnaddressableModuleGetsNothing) {
    insertRow(QStringLiteral("'2000', '1', 'PIR', '00', ' '"));
    insertRow(QStringLiteral("NULL, '1', 'PIR', '00', ' '"));
    insertRow(QStringLiteral("'0', '2', 'PIR', '00', ' '"));
    insertRow(QStringLiteral("'700', '5', 'PIR', '00', ' '"));
    open(QStringLiteral("mnuPIR"));
    EXPECT_EQ(listLines(),
              (QStringList{"Room 4 (Default Room) Channel 15", "Room 0 Channel 2", "Room 700 Channel 5"}));

    chooseLine(1);
    env.messages.clear();
    press(QStringLiteral("Command1"));
    press(QStringLiteral("cmdIdent"));
    EXPECT_EQ(lines(), QStringList());
    ASSERT_EQ(env.messages.shown().size(), 2);
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Input Error"));
    EXPECT_TRUE(window()->isEnabled());

    chooseLine(2);
    press(QStringLiteral("cmdIdent"));
    EXPECT_EQ(lines(), (QStringList{"ro:188,2", "ch:5", "com:8"}));
}

// A stored channel without a number is no channel 0: the module is not addressed at all.
// A channel that is no number, or only starts with one, addresses nothing: no channel 0, nor channel 2.
TEST_F(VoltFreeWindowTest, AChannelThatIsNoNumberAddressesNothing) {
    insertRow(QStringLiteral("'4', 'abc', 'PIR', '00', ' '"));
    insertRow(QStringLiteral("'4', '2abc', 'PIR', '00', ' '"));
    open(QStringLiteral("mnuPIR"));
    ASSERT_EQ(listLines().value(1), QStringLiteral("Room 4 (Default Room) Channel abc"));
    ASSERT_EQ(listLines().value(2), QStringLiteral("Room 4 (Default Room) Channel 2abc"));
    for (const int line : {1, 2}) {
        SCOPED_TRACE(line);
        chooseLine(line);
        env.messages.clear();
        press(QStringLiteral("cmdIdent"));
        EXPECT_EQ(lines(), QStringList());
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Input Error"));
    }
}

TEST_F(VoltFreeWindowTest, ASilentModuleOrCancelStillGivesBothWindowsBack) {
    open(QStringLiteral("mnuPIR"));
    chooseLine(0);
    watchMainWindow();
    cable.sim.setFault(sim::Fault::Silence);
    press(QStringLiteral("Command1"));
    EXPECT_EQ(lines(), (QStringList{"ro:4", "ch:15", "add: 51"}));
    const QString partial =
        QStringLiteral("The module holds a partial upload of the input settings.  Please repeat the upload.");
    EXPECT_EQ(env.messages.texts(),
              (QStringList{"Communication Failure.  Check COMM port and try again.", partial}));
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
    EXPECT_TRUE(window()->isEnabled());

    cable.sim.clearFaults();
    clearLines();
    env.messages.clear();
    mainWindowEnabled.clear();
    cancelOn(QStringLiteral("add: 11"));
    press(QStringLiteral("Command1"));
    EXPECT_EQ(lines(), (QStringList{"ro:4", "ch:15", "add: 51", "dat: 90", "add: 52", "dat: 0", "add: 11"}));
    EXPECT_EQ(env.messages.texts(), (QStringList{"Cancel Incomplete Upload - Are you sure?", partial}));
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
    EXPECT_TRUE(window()->isEnabled());
}

TEST_F(VoltFreeWindowTest, ControlsFollowEachOtherAndTimeBoxesRefuseBadNumbers) {
    open(QStringLiteral("mnuVoltFree"));
    auto* autoOff = control<QCheckBox>(QStringLiteral("Check3"));
    auto* hours = control<QLineEdit>(QStringLiteral("Text1_0"));
    auto* seconds = control<QLineEdit>(QStringLiteral("Text1_2"));
    EXPECT_FALSE(hours->isEnabled());
    autoOff->click();
    EXPECT_TRUE(hours->isEnabled());

    // The feature question, answered Yes: "scene only if off" ticked, which turns the toggles off.
    env.messages.answers = {MessageAnswer::Yes};
    control<QCheckBox>(QStringLiteral("Check4_0"))->click();
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Features"));
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("Check4_2"))->isChecked());
    EXPECT_FALSE(control<QCheckBox>(QStringLiteral("Check4_5"))->isEnabled());
    control<QCheckBox>(QStringLiteral("Check4_2"))->click();
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("Check4_5"))->isEnabled());
    control<QCheckBox>(QStringLiteral("Check1_5"))->click();
    EXPECT_FALSE(control<QCheckBox>(QStringLiteral("Check4_5"))->isEnabled());
    EXPECT_FALSE(control<QCheckBox>(QStringLiteral("Check2_5"))->isEnabled());

    env.messages.clear();
    window()->activateWindow();
    hours->setFocus();
    processPendingEvents();
    hours->setText(QStringLiteral("36"));
    seconds->setFocus(Qt::TabFocusReason);
    processPendingEvents();
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text, QStringLiteral("Number must be between 0 and 35."));
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
    EXPECT_TRUE(hours->hasFocus());
    hours->setText(QStringLiteral("2.9"));
    seconds->setFocus(Qt::TabFocusReason);
    processPendingEvents();
    EXPECT_EQ(hours->text(), QStringLiteral("2"));
    seconds->setText(QStringLiteral("59"));
    hours->setFocus(Qt::TabFocusReason);
    processPendingEvents();
    EXPECT_EQ(seconds->text(), QStringLiteral("58"));

    // Unloads by name at any time.
    EXPECT_TRUE(WindowRegistry::unload(WindowRegistry::byName(QStringLiteral("VoltFree"))));
    processPendingEvents();
    EXPECT_EQ(window(), nullptr);
}

// The user's own path through the menus: the volt-free entry readies its values in the boxes, and
// back in PIR mode the chosen line's row is what the boxes show, sent and added.
TEST_F(VoltFreeWindowTest, AfterAModeChangeTheChosenLineIsTheRowTheBoxesShowUpdateAndAdd) {
    const QStringList pirItem{"mnuControls", "mnuWireless", "mnuPIR"};
    const QStringList voltFreeItem{"mnuControls", "mnuWireless", "mnuVoltFree"};
    loadProgram();
    clickMenu(pirItem);
    ASSERT_EQ(listLines(), QStringList{"Room 4 (Default Room) Channel 15"});
    chooseLine(0);
    clickMenu(voltFreeItem);
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Volt Free Module Properties"));
    EXPECT_EQ(listLines(), QStringList());
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("Check1_0"))->isChecked()) << "the prepared values";
    clickMenu(pirItem);
    ASSERT_EQ(list()->currentRow(), 0);
    EXPECT_FALSE(control<QCheckBox>(QStringLiteral("Check1_0"))->isChecked()) << "the row shown again";
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("Check4_2"))->isChecked());
    EXPECT_EQ(control<QSlider>(QStringLiteral("Slider1"))->value(), -100);

    env.messages.clear();
    chooseLine(0);
    EXPECT_EQ(env.messages.texts(), QStringList()) << "the boxes hold the row: nothing to save";
    clearLines();
    press(QStringLiteral("Command1"));
    EXPECT_EQ(lines(),
              (QStringList{"ro:4", "ch:15", "add: 51", "dat: 90", "add: 52", "dat: 0", "add: 11", "dat: 192",
                           "add: 12", "dat: 0", "add: 13", "dat: 7", "add: 37", "dat: 254"}));
    EXPECT_EQ(rows(kRowsQuery), QStringList{"4|15|PIR|5A00C00007FE| "});

    choose(QStringLiteral("cmboRoom"), 5);
    choose(QStringLiteral("cmboChannel"), 1);
    press(QStringLiteral("cmdAdd"));
    EXPECT_EQ(rows(kRowsQuery), (QStringList{"4|15|PIR|5A00C00007FE| ", " 5| 2|PIR|5A00C00007FE| "}));
}

// A press on one line carried to the other before it is let go: the line the list then shows as chosen
// is the row the boxes show and Update addresses.
TEST_F(VoltFreeWindowTest, ALineChosenByDraggingAcrossTheListIsTheRowShownAndSent) {
    open(QStringLiteral("mnuPIR"));
    chooseLine(0);
    choose(QStringLiteral("cmboRoom"), 5);
    choose(QStringLiteral("cmboChannel"), 1);
    press(QStringLiteral("cmdAdd"));
    ASSERT_EQ(listLines().size(), 2);
    ASSERT_EQ(list()->currentRow(), 1);
    ASSERT_EQ(control<QLineEdit>(QStringLiteral("txtRoom"))->text(), QStringLiteral(" 5"));

    test::dragAcrossLines(list(), 1, 0);
    ASSERT_EQ(list()->currentRow(), 0);
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtRoom"))->text(), QStringLiteral("4"));
    clearLines();
    press(QStringLiteral("Command1"));
    EXPECT_EQ(lines().mid(0, 2), (QStringList{"ro:4", "ch:15"}));
}

// An edit the user made is the row's edit until it is saved or given up: a rebuild of the list, as
// each activation of the window runs, keeps it; choosing the line compares and asks.
TEST_F(VoltFreeWindowTest, TheShownRowChosenAgainIsComparedAndAnEditSurvivesARebuild) {
    open(QStringLiteral("mnuPIR"));
    chooseLine(0);
    env.messages.clear();
    chooseLine(0);
    EXPECT_EQ(env.messages.texts(), QStringList()) << "chosen again with nothing changed";

    press(QStringLiteral("Command2"));
    press(QStringLiteral("cmdRefresh"));
    runMenu(QStringLiteral("mnuPIR"));
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("Check2_6"))->isChecked()) << "the user's edit";
    // The Tab that brings the focus to the list is released there: it chooses no line; Space does.
    window()->activateWindow();
    QWidget* before = list()->previousInFocusChain();
    while (!(before->focusPolicy() & Qt::TabFocus) || !before->isEnabled() || !before->isVisible())
        before = before->previousInFocusChain();
    before->setFocus(Qt::OtherFocusReason);
    processPendingEvents();
    typeKey(Qt::Key_Tab);
    ASSERT_TRUE(list()->hasFocus());
    EXPECT_EQ(env.messages.texts(), QStringList());
    env.messages.answers = {MessageAnswer::No};
    typeKey(Qt::Key_Space);
    EXPECT_EQ(env.messages.texts(), QStringList{"Save changes?"});
    EXPECT_FALSE(control<QCheckBox>(QStringLiteral("Check2_6"))->isChecked()) << "the row shown again";

    press(QStringLiteral("Command2"));
    env.messages.clear();
    env.messages.answers = {MessageAnswer::Yes};
    chooseLine(0);
    EXPECT_EQ(env.messages.texts(), QStringList{"Save changes?"});
    EXPECT_EQ(rows(kRowsQuery).value(0), QStringLiteral("4|15|PIR|5A00C07F07FE| "));
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtData"))->text(), QStringLiteral("5A00C07F07FE"));
}

TEST_F(VoltFreeWindowTest, ARefusedTimeBoxStopsTheClickAndEveryActionThatSendsOrStores) {
    open(QStringLiteral("mnuPIR"));
    chooseLine(0);
    window()->activateWindow();
    processPendingEvents();
    auto* minutes = control<QLineEdit>(QStringLiteral("Text1_1"));
    minutes->setFocus(Qt::MouseFocusReason);
    processPendingEvents();
    minutes->selectAll();
    QTest::keyClicks(minutes, QStringLiteral("99999"));
    env.messages.clear();
    clearLines();

    // The click on Update that takes the focus away is refused with the box; nothing goes out.
    press(QStringLiteral("Command1"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Number must be between 0 and 60."});
    EXPECT_EQ(lines(), QStringList());
    EXPECT_TRUE(minutes->hasFocus());
    EXPECT_TRUE(window()->isEnabled());

    // Neither does any other way to Update, Add or Save while the box holds the refused number; the
    // user was told once.
    control<QPushButton>(QStringLiteral("Command1"))->click();
    control<QPushButton>(QStringLiteral("cmdAdd"))->click();
    control<QPushButton>(QStringLiteral("cmdSave"))->click();
    processPendingEvents();
    EXPECT_EQ(lines(), QStringList());
    EXPECT_EQ(rows(kRowsQuery), QStringList{"4|15|PIR|5A00C00007FE| "});
    EXPECT_EQ(env.messages.texts(), QStringList{"Number must be between 0 and 60."});

    // Choosing a line is stopped the same way: the row is not shown again over the edit.
    chooseLine(0);
    EXPECT_EQ(env.messages.shown().size(), 2);
    EXPECT_TRUE(minutes->hasFocus());
    EXPECT_EQ(minutes->text(), QStringLiteral("99999"));

    // Set by the program rather than typed, the box is asked again at the action.
    env.messages.clear();
    minutes->setText(QStringLiteral("61"));
    control<QPushButton>(QStringLiteral("Command1"))->click();
    processPendingEvents();
    EXPECT_EQ(env.messages.texts(), QStringList{"Number must be between 0 and 60."});
    EXPECT_EQ(lines(), QStringList());

    // An accepted number lets Update go with what the boxes show: 0 h 7 min 0 s is 210 units.
    minutes->setText(QStringLiteral("7"));
    press(QStringLiteral("Command1"));
    EXPECT_EQ(lines().mid(0, 6), (QStringList{"ro:4", "ch:15", "add: 51", "dat: 210", "add: 52", "dat: 0"}));
}

// A time box that only starts with a number, or holds none, is refused as a whole when Update is
// clicked: no box keeps "12abc" while the module is sent its 12, and the hours and seconds boxes do not
// turn such text into a number the user did not type. The module and the stored row keep their time.
TEST_F(VoltFreeWindowTest, ATimeBoxThatOnlyStartsWithANumberIsRefusedAndNothingIsSent) {
    VoltFreeWindow* pir = open(QStringLiteral("mnuPIR"));
    chooseLine(0);
    pir->activateWindow();
    processPendingEvents();
    EXPECT_EQ(test::clippedTexts(pir), QStringList());
    const int lowByte = cable.sim.moduleMemory(4, 15, 51);
    const int highByte = cable.sim.moduleMemory(4, 15, 52);
    struct Case {
        const char* box;
        const char* typed;
        const char* refusal;
    };
    const Case cases[] = {
        {"Text1_1", "12abc", "Number must be between 0 and 60."},
        {"Text1_1", "0x20", "Number must be between 0 and 60."},
        {"Text1_0", "1abc", "Number must be between 0 and 35."},
        {"Text1_2", "30 s", "Number must be between 0 and 60."},
        {"Text1_2", "abc", "Number must be between 0 and 60."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        auto* box = control<QLineEdit>(QString::fromLatin1(c.box));
        const QString before = box->text();
        test::retypeBox(box, QString::fromLatin1(c.typed));
        env.messages.clear();
        clearLines();
        press(QStringLiteral("Command1"));
        EXPECT_EQ(env.messages.texts(), QStringList{QString::fromLatin1(c.refusal)});
        EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
        EXPECT_TRUE(box->hasFocus());
        EXPECT_EQ(lines(), QStringList());
        EXPECT_EQ(rows(kRowsQuery), QStringList{"4|15|PIR|5A00C00007FE| "});
        test::retypeBox(box, before);
    }
    EXPECT_EQ(cable.sim.moduleMemory(4, 15, 51), lowByte);
    EXPECT_EQ(cable.sim.moduleMemory(4, 15, 52), highByte);

    // Typed as a number, the minutes go: 12 min is 360 units of 2 s.
    test::retypeBox(control<QLineEdit>(QStringLiteral("Text1_1")), QStringLiteral("12"));
    env.messages.clear();
    clearLines();
    press(QStringLiteral("Command1"));
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(lines().mid(0, 6), (QStringList{"ro:4", "ch:15", "add: 51", "dat: 104", "add: 52", "dat: 1"}));
    EXPECT_EQ(cable.sim.moduleMemory(4, 15, 51), 104);
    EXPECT_EQ(cable.sim.moduleMemory(4, 15, 52), 1);
}

TEST_F(VoltFreeWindowTest, AfterAnUpdateTheProgressDialogGoesWithTheProjectWithoutACancelQuestion) {
    open(QStringLiteral("mnuPIR"));
    chooseLine(0);
    press(QStringLiteral("Command1"));
    const UploadingDialog* dialog = WindowRegistry::loaded<UploadingDialog>();
    ASSERT_NE(dialog, nullptr) << "the Update showed it";
    EXPECT_FALSE(dialog->isVisible());

    env.messages.clear();
    env.messages.answers = {MessageAnswer::Ok};
    runMenu(QStringLiteral("mnuNew"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Revert all values to defaults.  You will loose all the "
                                                "current settings.  Are you sure?"});
    EXPECT_EQ(WindowRegistry::loaded<UploadingDialog>(), nullptr);
}

}  // namespace
