// The Smart Partition Control window against the simulated installation: the master box's rules as
// typed, Ident and the Switch Settings view, the Update transcript with the switch bytes, and the walls
// with their links on the test clock.
#include "radio_modules_fixture.h"

#include "common/wait.h"
#include "common/window_registry.h"
#include "dilswitch_window.h"
#include "partition_window.h"
#include "shell/control_panel.h"
#include "support/clipped_text.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

using namespace kestal;
using radio::PartitionWindow;

namespace {

class PartitionWindowTest : public test::RadioModulesFixture {
  protected:
    PartitionWindow* open(const QString& mainRoom) {
        loadProgram();
        loadedControlPanel()->setRoomText(mainRoom);
        clearLines();
        runMenu(QStringLiteral("mnuPartition"));
        return window();
    }
    static PartitionWindow* window() { return WindowRegistry::loaded<PartitionWindow>(); }
    template <class W>
    static W* control(const QString& name) {
        return window()->findChild<W*>(name);
    }
    static QLineEdit* master() { return control<QLineEdit>(QStringLiteral("Text1")); }
    static QStringList roomTexts() {
        QStringList texts;
        for (int room = 0; room < 3; ++room)
            texts << control<QLineEdit>(QStringLiteral("Text2_%1").arg(room))->text();
        return texts;
    }
    void press(const QString& button) { click(window(), button); }
    static void type(const QString& text) {
        master()->setFocus();
        master()->clear();
        QTest::keyClicks(master(), text);
        processPendingEvents();
    }
    // Lets the 20 ms timer tick `ticks` times on the test clock.
    void tick(int ticks) {
        for (int i = 0; i < ticks; ++i)
            env.clock.advance(20);
    }
    static QList<bool> linksShown() {
        QList<bool> shown;
        for (int link = 0; link < 3; ++link)
            shown << control<QLabel>(QStringLiteral("Label2_%1").arg(link))->isVisible();
        return shown;
    }
    static QStringList updateTranscript(const QString& master, const QStringList& rooms, int enable,
                                        int contact) {
        QStringList lines{"ch:0",
                          "ch:ALL",
                          "ro:" + master,
                          "add: 11",
                          QStringLiteral("dat: %1").arg(enable),
                          "add: 12",
                          QStringLiteral("dat: %1").arg(contact)};
        for (const QString& room : rooms)
            lines << "ro:" + room << "add: 23"
                  << "dat: 0";
        return lines;
    }
};

TEST_F(PartitionWindowTest, UpdateWritesTheUnitAndClearsTheRoomsGroupByte) {
    PartitionWindow* partition = open(QStringLiteral("8"));
    ASSERT_NE(partition, nullptr);
    EXPECT_EQ(partition->windowTitle(), QStringLiteral("Smart Partition Control"));
    EXPECT_EQ(test::clippedTexts(partition), QStringList());
    EXPECT_EQ(lines(), QStringList{"ch:ALL"});
    EXPECT_EQ(roomTexts(), (QStringList{" 9", " 10", " 11"}));

    watchMainWindow();
    clearLines();
    press(QStringLiteral("Command5"));
    EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Uploading Check"));
    EXPECT_EQ(lines(), updateTranscript("8", {" 9", " 10", " 11"}, 3, 0));
    EXPECT_EQ(cable.sim.moduleMemory(8, 1, 11), 3);
    EXPECT_EQ(cable.sim.moduleMemory(8, 1, 12), 0);
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
    EXPECT_TRUE(partition->isEnabled());

    // Switch 1 normally closed, switch 2 off but set normally closed: it adds nothing to byte 12.
    control<QRadioButton>(QStringLiteral("Option1_0"))->click();
    control<QRadioButton>(QStringLiteral("Option2_0"))->click();
    control<QCheckBox>(QStringLiteral("Check2"))->click();
    EXPECT_FALSE(control<QRadioButton>(QStringLiteral("Option1_1"))->isChecked());
    clearLines();
    press(QStringLiteral("Command5"));
    EXPECT_EQ(lines(), updateTranscript("8", {" 9", " 10", " 11"}, 1, 1));
    control<QCheckBox>(QStringLiteral("Check2"))->click();
    clearLines();
    press(QStringLiteral("Command5"));
    EXPECT_EQ(lines(), updateTranscript("8", {" 9", " 10", " 11"}, 3, 3));

    // Cancelled at the question: nothing.
    env.messages.answers = {MessageAnswer::Cancel};
    clearLines();
    press(QStringLiteral("Command5"));
    EXPECT_EQ(lines(), QStringList());
}

// Once the switch enable byte is in, a cut leaves the unit with part of the new settings, and Update
// says so after its message, with both windows given back. Nothing more goes out after the cut, a module
// fallen silent or Cancel pressed: none of the rooms' address lines, which would leave the interface
// addressing the last room of a transfer that did not happen.
TEST_F(PartitionWindowTest, AModuleThatFallsSilentAfterTheFirstByteSaysTheUnitHoldsPartOfTheSettings) {
    PartitionWindow* partition = open(QStringLiteral("8"));
    ASSERT_NE(partition, nullptr);
    EXPECT_EQ(test::clippedTexts(partition), QStringList());
    watchMainWindow();
    const QString check = QStringLiteral(
        "Before continuing, ensure that all units are powered and the receivers have been set to their "
        "correct room addresses");
    const QString partial = QStringLiteral(
        "The module holds a partial upload of the partition settings.  Please repeat the upload.");
    const QStringList untilTheCut{"ch:0", "ch:ALL", "ro:8", "add: 11", "dat: 3", "add: 12"};

    clearLines();
    cable.sim.setFault(sim::Fault::None, 0, 1, QStringLiteral("dat"));
    cable.sim.setFault(sim::Fault::Silence, 0, -1, QStringLiteral("dat"));
    press(QStringLiteral("Command5"));
    EXPECT_EQ(lines(), untilTheCut + QStringList{"dat: 0"});
    EXPECT_EQ(env.messages.texts(),
              (QStringList{check, "Communication Failure.  Check COMM port and try again.", partial}));
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
    EXPECT_TRUE(partition->isEnabled());

    cable.sim.clearFaults();
    clearLines();
    env.messages.clear();
    env.messages.answers = {MessageAnswer::Ok, MessageAnswer::Yes};
    cancelOn(QStringLiteral("add: 12"));
    press(QStringLiteral("Command5"));
    EXPECT_EQ(lines(), untilTheCut);
    EXPECT_EQ(env.messages.texts(),
              (QStringList{check, "Cancel Incomplete Upload - Are you sure?", partial}));
    EXPECT_TRUE(partition->isEnabled());
    EXPECT_TRUE(mainWindow()->isEnabled());
}

TEST_F(PartitionWindowTest, AnOrdinaryRoomIsMovedToItsGroupMasterBeforeUpdate) {
    open(QStringLiteral("5"));
    EXPECT_EQ(roomTexts(), (QStringList{" 6", " 7", " 8"})) << "taken as it stands at load";
    clearLines();
    press(QStringLiteral("Command5"));
    EXPECT_EQ(
        env.messages.texts(),
        (QStringList{"Base room number must be a group master.  The number has been changed acordingly",
                     "Before continuing, ensure that all units are powered and the receivers have been set "
                     "to their correct room addresses"}));
    EXPECT_EQ(master()->text(), QStringLiteral(" 4"));
    EXPECT_EQ(lines(), updateTranscript("4", {" 5", " 6", " 7"}, 3, 0));

    // A refused master stops the update before anything is sent.
    master()->setText(QStringLiteral("0"));
    env.messages.clear();
    clearLines();
    press(QStringLiteral("Command5"));
    EXPECT_EQ(env.messages.texts(), QStringList{"Value must be between 4 and 255"});
    EXPECT_EQ(lines(), QStringList());
}

TEST_F(PartitionWindowTest, TheMasterBoxIsCorrectedAsTypedAndCheckedOnEnter) {
    open(QStringLiteral("8"));
    window()->activateWindow();
    type(QStringLiteral("256"));
    EXPECT_EQ(master()->text(), QStringLiteral("56"));
    EXPECT_EQ(roomTexts(), (QStringList{" 57", " 58", " 59"}));
    type(QStringLiteral("12a"));
    EXPECT_EQ(master()->text(), QStringLiteral("12"));
    // A fraction is no room either: the box keeps the whole number in front of it, and so do the rooms,
    // Ident and Update, never "8.5" and its rooms " 9.5" to " 11.5".
    type(QStringLiteral("8.5"));
    EXPECT_EQ(master()->text(), QStringLiteral("8"));
    EXPECT_EQ(roomTexts(), (QStringList{" 9", " 10", " 11"}));
    clearLines();
    press(QStringLiteral("Command2"));
    EXPECT_EQ(lines(), (QStringList{"RO:8", "com 8"}));

    type(QStringLiteral("7"));
    env.messages.clear();
    QTest::keyClick(master(), Qt::Key_Return);
    EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Information"));
    EXPECT_EQ(master()->text(), QStringLiteral(" 8"));

    type(QStringLiteral("0"));
    env.messages.clear();
    control<QListWidget>(QStringLiteral("List1"))->setFocus(Qt::TabFocusReason);
    processPendingEvents();
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Value Error"));
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Exclamation);
    EXPECT_TRUE(master()->hasFocus());
}

TEST_F(PartitionWindowTest, IdentChannelsAndSwitchSettingsAddressTheUnitAndItsRooms) {
    open(QStringLiteral("8"));
    clearLines();
    press(QStringLiteral("Command2"));
    press(QStringLiteral("Command1_1"));
    auto* channels = control<QListWidget>(QStringLiteral("List1"));
    QTest::mouseClick(channels->viewport(), Qt::LeftButton, {},
                      channels->visualItemRect(channels->item(3)).center());
    processPendingEvents();
    EXPECT_EQ(lines(), (QStringList{"RO:8", "com 8", "RO: 10", "com 8", "ch:3"}));

    // The typed master goes out as its number.
    master()->setText(QStringLiteral(" 12"));
    clearLines();
    press(QStringLiteral("Command2"));
    EXPECT_EQ(lines(), (QStringList{"RO:12", "com 8"}));

    loadedControlPanel()->setHouseText(QStringLiteral("7"));
    press(QStringLiteral("Command4_2"));
    auto* switches = WindowRegistry::loaded<DilswitchWindow>();
    ASSERT_NE(switches, nullptr);
    EXPECT_TRUE(switches->isVisible());
    EXPECT_EQ(switches->houseText(), QStringLiteral("7"));
    EXPECT_EQ(switches->roomText().trimmed(), QStringLiteral("15"));
    press(QStringLiteral("Command4_3"));
    EXPECT_EQ(switches->roomText().trimmed(), QStringLiteral("12"));
}

// With no room in force the window opens with an empty master box and empty room boxes: Ident names no
// unit then, and is refused as the box is when it is left, never sent as room 0, every controller of it.
TEST_F(PartitionWindowTest, IdentWithNoMasterAddressIsRefusedAndSendsNothing) {
    setConfig(QStringLiteral("Room"), QString());
    open(QString());
    ASSERT_EQ(master()->text(), QString());
    ASSERT_EQ(roomTexts(), (QStringList{"", "", ""}));
    EXPECT_EQ(test::clippedTexts(window()), QStringList());
    for (const QString& ident : {QStringLiteral("Command2"), QStringLiteral("Command1_0")}) {
        SCOPED_TRACE(ident.toStdString());
        env.messages.clear();
        clearLines();
        press(ident);
        EXPECT_EQ(lines(), QStringList());
        EXPECT_EQ(env.messages.texts(), QStringList{"Value must be between 4 and 255"});
        EXPECT_TRUE(master()->hasFocus());
    }
}

TEST_F(PartitionWindowTest, WallsOpenOnTheClockAndShowTheirLinks) {
    PartitionWindow* partition = open(QStringLiteral("8"));
    EXPECT_EQ(linksShown(), (QList<bool>{false, false, false}));
    press(QStringLiteral("Command3_0"));
    tick(103);
    EXPECT_EQ(partition->walls().lowerEnd(0), 850);
    EXPECT_EQ(linksShown(), (QList<bool>{false, false, false}));
    tick(1);
    EXPECT_EQ(linksShown(), (QList<bool>{true, false, false}));
    press(QStringLiteral("Command3_1"));
    tick(102);
    EXPECT_EQ(linksShown(), (QList<bool>{false, false, true}));

    // Unloads by name, its timer with it.
    press(QStringLiteral("Command3_0"));
    EXPECT_TRUE(WindowRegistry::unload(WindowRegistry::byName(QStringLiteral("Partition"))));
    processPendingEvents();
    tick(10);
    EXPECT_EQ(window(), nullptr);
}

}  // namespace
