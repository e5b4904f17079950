// The Infra Red Setup window against the simulated installation and the default project: the upload
// transcript and the module bytes it leaves, the room-zero caution, a silent module, the rows as the
// lists edit them, stepping through stored rows that stay as they were, and the Pronto listing of the
// shown row.
#include "radio_modules_fixture.h"

#include "../database/database_test_support.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "infra_red_window.h"
#include "link/uploading_dialog.h"
#include "pronto_codes_window.h"
#include "shell/control_panel.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace kestal;
using radio::InfraRedWindow;

namespace {

// An address line followed by its data line, eight times. Address 38 takes the mode byte, here 5
// for mode 0 with system 5, and 41 to 47 take the commands of the first row in the order Off, S1
// to S4, Up, Down.
const QStringList kDefaultUpload = {"add: 38", "dat: 5",  "add: 41", "dat: 0", "add: 42", "dat: 1",
                                    "add: 43", "dat: 2",  "add: 44", "dat: 3", "add: 45", "dat: 4",
                                    "add: 46", "dat: 32", "add: 47", "dat: 33"};

class InfraRedWindowTest : public test::RadioModulesFixture {
  protected:
    // Sets the main window's room before the menu opens the window. Lines and messages are cleared
    // last, so a test sees only what it causes itself. The result is null if the window did not
    // load.
    InfraRedWindow* open(const QString& mainRoom) {
        loadProgram();
        loadedControlPanel()->setRoomText(mainRoom);
        runMenu(QStringLiteral("mnuIrsetup"));
        clearLines();
        env.messages.clear();
        return window();
    }
    // Looked up in the registry on each call, because a test may close the window and open it
    // again; a pointer kept from before would then be stale.
    static InfraRedWindow* window() { return WindowRegistry::loaded<InfraRedWindow>(); }
    template <class W>
    static W* control(const QString& name) {
        return window()->findChild<W*>(name);
    }
    static QComboBox* list(const QString& name) { return control<QComboBox>(name); }
    static QString caption() { return control<QLabel>(QStringLiteral("Caption"))->text(); }
    void press(const QString& button) { click(window(), button); }
    // The row buttons are tool buttons and get a real mouse click; the pending events are worked
    // off before the caller looks at the new row.
    void step(const QString& button) {
        QTest::mouseClick(control<QToolButton>(button), Qt::LeftButton);
        processPendingEvents();
    }
    // One text per row with the fields joined by "|", in the order of the columns named here and
    // with the comment last. Sorting by rowid makes the first text the window's Record 1.
    QStringList storedRows() const {
        return rows(
            QStringLiteral("SELECT Mode, RoomIncrement, RC5Base, Off, S1, S2, S3, S4, Up, Down, "
                           "\"Index\", Comment FROM InfraRed ORDER BY rowid"));
    }
    // A dialog that is loaded but hidden counts as not shown.
    static bool uploadingShown() {
        const auto* dialog = WindowRegistry::loaded<UploadingDialog>();
        return dialog && dialog->isVisible();
    }
};

TEST_F(InfraRedWindowTest, UploadWritesTheModeByteAndCommandsAndTheListsEditTheRow) {
    InfraRedWindow* ir = open(QStringLiteral("12"));
    ASSERT_NE(ir, nullptr);
    EXPECT_EQ(ir->objectName(), QStringLiteral("InfraRed"));
    EXPECT_EQ(ir->windowTitle(), QStringLiteral("Infra Red Setup"));
    EXPECT_TRUE(ir->isVisible());
    EXPECT_EQ(test::clippedTexts(ir), QStringList());
    EXPECT_EQ(caption(), QStringLiteral("Record 1"));
    EXPECT_EQ(list(QStringLiteral("Combo1"))->currentText(), QStringLiteral(" 5      (VCR1)"));
    EXPECT_EQ(list(QStringLiteral("Combo4"))->currentText(), QStringLiteral("4")) << "stored increment 1";
    EXPECT_FALSE(list(QStringLiteral("Combo4"))->isEnabled()) << "single room";
    EXPECT_EQ(list(QStringLiteral("Combo2_6"))->currentText(), QStringLiteral(" 33 (CHANNEL -)"));
    EXPECT_EQ(radio::prontoCodesWindow()->listing(), QString::fromUtf16(radio::kProntoStaleNotice));

    // From here on the main window's changes between enabled and disabled are recorded: the upload
    // must lock it once and release it once, which gives false, then true.
    watchMainWindow();
    press(QStringLiteral("Command1"));
    EXPECT_EQ(lines(), kDefaultUpload);
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
    EXPECT_TRUE(ir->isEnabled());
    const int channel = cable.sim.currentChannel();
    EXPECT_EQ(cable.sim.moduleMemory(12, channel, 38), 5);
    EXPECT_EQ(cable.sim.moduleMemory(12, channel, 47), 33);

    // Four rooms: the system follows to Kivo Multiroom and the commands are fixed.
    list(QStringLiteral("Combo3"))->setCurrentIndex(2);
    // Choosing the mode alone moves the system from 5 to 27 and locks the command lists, while the
    // increment list, locked for a single room, opens.
    EXPECT_EQ(list(QStringLiteral("Combo1"))->currentIndex(), 27);
    EXPECT_FALSE(list(QStringLiteral("Combo2_0"))->isEnabled());
    EXPECT_TRUE(list(QStringLiteral("Combo4"))->isEnabled());
    list(QStringLiteral("Combo4"))->setCurrentIndex(2);
    clearLines();
    press(QStringLiteral("Command1"));
    // Mode 2, increment 2 and system 27 give 224 + 27 = 251. The commands still follow from
    // address 41.
    EXPECT_EQ(lines().mid(0, 4), (QStringList{"add: 38", "dat: 251", "add: 41", "dat: 0"}));
    EXPECT_EQ(cable.sim.moduleMemory(12, channel, 38), 251);

    // The system is chosen last, because choosing a mode can move it, as it did just above. Mode 1
    // with increment 1 and system 0 then gives 128.
    list(QStringLiteral("Combo3"))->setCurrentIndex(1);
    list(QStringLiteral("Combo4"))->setCurrentIndex(1);
    list(QStringLiteral("Combo1"))->setCurrentIndex(0);
    clearLines();
    press(QStringLiteral("Command1"));
    EXPECT_EQ(lines().mid(0, 2), (QStringList{"add: 38", "dat: 128"}));

    // Going back to a single room brings back system 5, although 0 was the last one chosen, and
    // opens the command lists again.
    list(QStringLiteral("Combo3"))->setCurrentIndex(0);
    EXPECT_EQ(list(QStringLiteral("Combo1"))->currentIndex(), 5);
    EXPECT_TRUE(list(QStringLiteral("Combo2_0"))->isEnabled());
    list(QStringLiteral("Combo2_0"))->setCurrentIndex(12);
    control<QLineEdit>(QStringLiteral("Text2"))->setText(QStringLiteral("Lounge remote"));
    EXPECT_EQ(radio::prontoCodesWindow()->listing(), QString::fromUtf16(radio::kProntoStaleNotice));
    // Edits stay in the window until the row is left. Only the step to Record 2 writes the 12 and
    // the new comment, and the mode, increment and system end up as they were stored at the start.
    EXPECT_EQ(storedRows().first(), QStringLiteral("0|1|5|0|1|2|3|4|32|33|1|Profile  1")) << "not left yet";
    step(QStringLiteral("Next"));
    EXPECT_EQ(caption(), QStringLiteral("Record 2"));
    EXPECT_EQ(storedRows().first(), QStringLiteral("0|1|5|12|1|2|3|4|32|33|1|Lounge remote"));
    EXPECT_EQ(list(QStringLiteral("Combo2_0"))->currentIndex(), 0) << "row 2 as stored";
}

// A stored value that is no whole number, or only starts with one, selects no entry: Update is refused
// and sends nothing, rather than the module getting the number in front of the text or 0 for none.
TEST_F(InfraRedWindowTest, AStoredValueThatIsNoWholeNumberSelectsNothingAndIsNotSent) {
    // SQLite keeps text it cannot turn into a number even in a number column, so the row really
    // holds '3abc' and 'x'.
    test::sqliteQuery(defaultDatabase(),
                      QStringLiteral("UPDATE InfraRed SET Off = '3abc', Down = 'x' WHERE \"Index\" = 1;"));
    InfraRedWindow* ir = open(QStringLiteral("12"));
    ASSERT_NE(ir, nullptr);
    EXPECT_EQ(test::clippedTexts(ir), QStringList());
    EXPECT_EQ(list(QStringLiteral("Combo2_0"))->currentIndex(), -1);
    EXPECT_EQ(list(QStringLiteral("Combo2_6"))->currentIndex(), -1);
    EXPECT_EQ(list(QStringLiteral("Combo2_1"))->currentIndex(), 1) << "the row's other values";
    const int channel = cable.sim.currentChannel();
    // The byte for Off is read before the upload, so that the refusal can be shown to leave the
    // module alone and not merely to send no visible line.
    const int offBefore = cable.sim.moduleMemory(12, channel, 41);
    press(QStringLiteral("Command1"));
    EXPECT_EQ(env.messages.texts(),
              QStringList{"Choose a setting in every list before uploading.  Nothing was sent."});
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(cable.sim.moduleMemory(12, channel, 41), offBefore);
    // The refused upload does not tidy the row either: the odd texts are still stored as they
    // were.
    EXPECT_EQ(storedRows().first(), QStringLiteral("0|1|5|3abc|1|2|3|4|32|x|1|Profile  1"));

    // Chosen in the lists, the values are sent and stored as numbers.
    test::chooseEntry(list(QStringLiteral("Combo2_0")), 0);
    test::chooseEntry(list(QStringLiteral("Combo2_6")), 33);
    env.messages.clear();
    press(QStringLiteral("Command1"));
    EXPECT_EQ(lines(), kDefaultUpload);
    EXPECT_EQ(cable.sim.moduleMemory(12, channel, 41), 0);
    EXPECT_EQ(cable.sim.moduleMemory(12, channel, 47), 33);
}

TEST_F(InfraRedWindowTest, CancelAtTheRoomZeroCautionSendsNothing) {
    open(QStringLiteral("0"));
    // Only one answer is laid in, so the Cancel serves the first press and the second press goes
    // ahead with the upload.
    env.messages.answers = {MessageAnswer::Cancel};
    press(QStringLiteral("Command1"));
    ASSERT_EQ(env.messages.shown().size(), 1);
    const MessageRequest& caution = env.messages.shown().first();
    EXPECT_EQ(caution.text, QStringLiteral("Room is set to Zero.  Are you sure you want to proceed?"));
    EXPECT_EQ(caution.title, QStringLiteral("ROOM ZERO CAUTION!"));
    EXPECT_EQ(caution.buttons, MessageButtons::OkCancel);
    EXPECT_EQ(caution.icon, MessageIcon::Question);
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_FALSE(uploadingShown());

    press(QStringLiteral("Command1"));  // OK this time
    EXPECT_EQ(lines(), kDefaultUpload);
}

// The main window's room box left holding text it refuses (emptied, a fraction) when the user switches
// to this window, and again after coming back to it: Upload asks no room-zero caution and the Pronto
// listing numbers its rooms from the room in force, never from 0 or the fraction rounded.
TEST_F(InfraRedWindowTest, TheMainRoomBoxLeftHoldingRefusedTextLeavesTheRoomInForce) {
    InfraRedWindow* ir = open(QStringLiteral("12"));
    ASSERT_NE(ir, nullptr);
    // Four rooms from the room in force, each listed under its number.
    test::chooseEntry(list(QStringLiteral("Combo3")), 2);
    test::chooseEntry(list(QStringLiteral("Combo4")), 2);
    test::clickControl(control<QPushButton>(QStringLiteral("Command1")));
    // The upload and the listing for room 12 are the yardstick: with each refused text in the box,
    // both must come out exactly the same.
    const QStringList upload = lines();
    test::clickControl(control<QPushButton>(QStringLiteral("Command2")));
    const QString inForce = radio::prontoCodesWindow()->listing();
    // Without the room's number in the listing, comparing listings later would say nothing about
    // the room used.
    ASSERT_TRUE(inForce.contains(QStringLiteral("12"))) << inForce.toStdString();
    const auto* roomBox = mainWindow()->findChild<QLineEdit*>(QStringLiteral("Text2"));
    // Typed one after the other, the box never left in between.
    for (const char* typed : {"", "4.5", "0.5"}) {
        SCOPED_TRACE(typed);
        retypeMainRoomBoxAndSwitchTo(QString::fromLatin1(typed), ir);
        EXPECT_EQ(cable.sim.currentRoom(), 12) << "the modules addressed are those of the room in force";
        // Clears what the retyping and the change of window may have left, so that only the coming
        // upload is compared.
        clearLines();
        env.messages.clear();
        test::clickControl(control<QPushButton>(QStringLiteral("Command1")));
        EXPECT_EQ(env.messages.texts(), QStringList()) << "no room-zero caution";
        EXPECT_EQ(lines(), upload);
        test::clickControl(control<QPushButton>(QStringLiteral("Command2")));
        EXPECT_EQ(radio::prontoCodesWindow()->listing(), inForce);
        // The refused text stays in the box, so the room in force does not come from the box
        // having been put right.
        EXPECT_EQ(roomBox->text(), QString::fromLatin1(typed));
    }
    EXPECT_EQ(test::clippedTexts(ir), QStringList());
}

TEST_F(InfraRedWindowTest, ASilentModuleStopsTheUploadAndGivesBothWindowsBack) {
    InfraRedWindow* ir = open(QStringLiteral("3"));
    watchMainWindow();
    // Set only after the window is open, so that the upload is what meets the silence. Its first
    // address goes unanswered, and neither the mode byte nor a command follows.
    cable.sim.setFault(sim::Fault::Silence);
    press(QStringLiteral("Command1"));
    EXPECT_EQ(lines(), QStringList{"add: 38"}) << "nothing written to 41..47";
    // The order counts: first the failed connection, then the notice that the module's settings
    // are incomplete.
    EXPECT_EQ(env.messages.texts(),
              (QStringList{"Communication Failure.  Check COMM port and try again.",
                           "The module holds a partial upload of the infra red settings.  Please repeat the "
                           "upload."}));
    // The failure must release the main window just as a finished upload does, or the user would
    // be locked out of it.
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
    EXPECT_TRUE(ir->isEnabled());
    EXPECT_FALSE(uploadingShown());
}

// A comment longer than the comment box's cap of 70 is shown whole; stepping through the rows and
// closing the window leave the table as it was. Typing still edits it: the cap is the shown comment's
// length while its row is shown.
TEST_F(InfraRedWindowTest, ALongCommentIsShownWholeAndLeftAsStoredUntilTyped) {
    // Each round adds 8 characters, so ten rounds make exactly 80, ten more than the box's usual
    // cap. The numbers make the pieces differ, so a cut or shifted text would show.
    QString comment;
    for (int i = 0; comment.size() < 80; ++i)
        comment += QStringLiteral("Lounge%1 ").arg(i);
    comment.truncate(80);
    // Rows 1 and 2 both get the long comment, so the first step goes from one long text to another
    // and the second step reaches a shorter one.
    test::sqliteQuery(
        defaultDatabase(),
        QStringLiteral("UPDATE InfraRed SET Comment = '%1' WHERE \"Index\" IN (1, 2);").arg(comment));
    InfraRedWindow* ir = open(QStringLiteral("12"));
    // Taken once the window is open, so the comparison covers the stepping and the closing.
    const QString before = test::sqliteDump(defaultDatabase());
    auto* box = control<QLineEdit>(QStringLiteral("Text2"));
    EXPECT_EQ(box->text(), comment);
    EXPECT_EQ(test::clippedTexts(ir), QStringList());
    step(QStringLiteral("Next"));
    EXPECT_EQ(box->text(), comment);
    step(QStringLiteral("Next"));
    EXPECT_EQ(box->maxLength(), 70) << "a shorter comment gives the box its cap back";
    step(QStringLiteral("First"));
    ir->close();
    processPendingEvents();
    EXPECT_EQ(test::sqliteDump(defaultDatabase()), before);
    EXPECT_TRUE(env.messages.shown().isEmpty());

    open(QStringLiteral("12"));
    box = control<QLineEdit>(QStringLiteral("Text2"));
    // One character is removed at the end and two are typed. The box holds 80 characters for this
    // row, so the Z fills the free place and the Y is dropped.
    test::editAtEnd(box, 1, QStringLiteral("ZY"));
    EXPECT_EQ(box->text(), comment.chopped(1) + QLatin1Char('Z')) << "no longer than shown";
    step(QStringLiteral("Next"));
    // The comment is the last field of a stored row. Only row 1 was edited, so row 2 must still
    // hold the full text.
    EXPECT_EQ(storedRows()[0].section(QLatin1Char('|'), -1), comment.chopped(1) + QLatin1Char('Z'));
    EXPECT_EQ(storedRows()[1].section(QLatin1Char('|'), -1), comment);
}

TEST_F(InfraRedWindowTest, SteppingThroughStoredRowsShowsThemAndChangesNone) {
    // Row 2 gets a mode with a system other than 27, row 3 values at or near the ends of their
    // lists, and row 4 values that no list has: mode 7, system -1, command 64 and a null.
    test::sqliteQuery(
        defaultDatabase(),
        QStringLiteral("UPDATE InfraRed SET Mode = 1, RoomIncrement = 0, RC5Base = 3 WHERE "
                       "\"Index\" = 2; UPDATE InfraRed SET Mode = 2, RoomIncrement = 2, RC5Base "
                       "= 31, Up = 47 WHERE \"Index\" = 3; UPDATE InfraRed SET Mode = 7, RC5Base "
                       "= -1, Off = 64, S1 = NULL WHERE \"Index\" = 4;"));
    open(QStringLiteral("250"));
    const QString before = test::sqliteDump(defaultDatabase());

    step(QStringLiteral("Next"));
    EXPECT_EQ(list(QStringLiteral("Combo3"))->currentIndex(), 1);
    EXPECT_EQ(list(QStringLiteral("Combo1"))->currentIndex(), 3) << "the row's own system, not 27";
    EXPECT_FALSE(list(QStringLiteral("Combo2_0"))->isEnabled());
    step(QStringLiteral("Next"));
    EXPECT_EQ(caption(), QStringLiteral("Record 3"));
    EXPECT_EQ(list(QStringLiteral("Combo4"))->currentText(), QStringLiteral("30/32"));
    click(window(), QStringLiteral("Command2"));
    // The settings of row 3 put together by hand: the commands in the order Off, S1 to S4, Up,
    // Down with the changed Up of 47, and the main window's room as the base. The window's listing
    // must equal the one made from these.
    radio::ProntoSettings shown;
    shown.modeIndex = 2;
    shown.incrementIndex = 2;
    shown.system = 31;
    shown.commands = {0, 1, 2, 3, 4, 47, 33};
    shown.roomBase = 250;
    EXPECT_TRUE(radio::prontoCodesWindow()->isVisible());
    EXPECT_EQ(radio::prontoCodesWindow()->listing(), radio::prontoListing(shown));

    step(QStringLiteral("Next"));
    for (const char* name : {"Combo3", "Combo1", "Combo2_0", "Combo2_1"})
        EXPECT_EQ(list(QString::fromLatin1(name))->currentIndex(), -1) << name << ": stored outside its list";
    env.messages.answers.clear();
    press(QStringLiteral("Command1"));
    EXPECT_EQ(env.messages.texts(),
              QStringList{"Choose a setting in every list before uploading.  Nothing was sent."});
    EXPECT_TRUE(lines().isEmpty());

    // Six steps lead from Record 4, which has nothing selected in several lists, to Record 10;
    // leaving such a row must not write the missing selections back.
    for (int row = 4; row < 10; ++row)
        step(QStringLiteral("Next"));
    EXPECT_EQ(caption(), QStringLiteral("Record 10"));
    step(QStringLiteral("First"));
    // Unloading closes the window but must leave its opener registered, so that it can be opened
    // again.
    EXPECT_TRUE(WindowRegistry::unload(window()));
    EXPECT_TRUE(WindowRegistry::hasOpener(QStringLiteral("InfraRed")));
    // Comparing line by line lets a failure name the changed row. No new line together with an
    // equal number of lines means that nothing was altered, added or lost, whatever the order of
    // the dump.
    const QStringList beforeLines = before.split(QLatin1Char('\n'));
    const QStringList afterLines = test::sqliteDump(defaultDatabase()).split(QLatin1Char('\n'));
    for (const QString& line : afterLines)
        EXPECT_TRUE(beforeLines.contains(line)) << "added: " << line.toStdString();
    EXPECT_EQ(afterLines.size(), beforeLines.size());
}

}  // namespace
