/*
 * Drives the macro editor through its named controls and checks the step list, the project file
 * and the simulated clock. An edit moves in stages: it is typed into the step controls, saved into
 * the list, and written to the file when the row is left, the window closes or a transfer needs
 * it. The tests check at which stage an edit has arrived, and which questions are asked on the
 * way. Tests that need particular steps store them before opening the window, and set the message
 * answers before the action that asks.
 */
#include "macro_window.h"

#include "clock_memory_map.h"
#include "clock_window_test.h"
#include "common/pending_edits.h"
#include "common/project_database.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "device_identity.h"
#include "macro_table.h"
#include "shell/main_window_fixture.h"
#include "sim_device_memory.h"
#include "sim_time_clock.h"
#include "support/clipped_text.h"
#include "support/silence_then_cancel.h"
#include "support/stub_windows.h"
#include "time_clock_registration.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <optional>

using namespace kestal;

namespace {

// A row's texts from its first steps; the rest are disabled steps.
QString stepsText(const QStringList& steps) {
    // A step is 8 hex digits and a half holds 16 of them. One step such as "010C0400" is followed
    // by 120 zeros, and an empty list gives a half of 16 disabled steps. A longer list would not
    // be cut, since leftJustified only pads.
    return steps.join(QString()).leftJustified(128, QLatin1Char('0'));
}

const QString kZeroHalf(128, QLatin1Char('0'));

}  // namespace

class MacroWindowTest : public test::ClockWindowTest<MacroWindow, showMacroWindow> {
  protected:
    // Replaces the text at once, as pasting does.
    void paste(QLineEdit* edit, const QString& text) const {
        edit->setFocus();
        edit->selectAll();
        // Inserting over the selection is one change, so the box's correction sees the finished
        // text. Typing shows it each character in turn, which is why "-7" survives here but not
        // when typed.
        edit->insert(text);
    }
    // Writes to the project file, not to the window, so it has to run before open() for the editor
    // to show the steps. The second half defaults to disabled steps.
    void storeSteps(int position, const QStringList& first, const QStringList& second = {}) {
        test::storeMacroTexts(project.database(), position, stepsText(first), stepsText(second));
    }
    // Reads the file and not the window, so edits that are still pending in the window do not
    // appear here.
    QList<MacroRow> storedRows() const {
        QString error;
        return readMacroRows(project.database(), &error).value_or(QList<MacroRow>());
    }
    void navigate(const char* button) const {
        QTest::mouseClick(control<QToolButton>(QString::fromLatin1(button)), Qt::LeftButton);
    }
};

TEST_F(MacroWindowTest, NamedControlsAndTheFirstRow) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(window()->objectName(), QStringLiteral("frmMacro"));
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Macro Editor"));
    for (const char* name :
         {"Label5",        "Combo1",   "Data1",     "Label6",      "Label2",      "Text4",
          "Label7",        "List1",    "Command6",  "cmdUpload_0", "cmdUpload_1", "cmdDownload_0",
          "cmdDownload_1", "frmStep",  "Check1",    "frmType",     "optType_0",   "optType_3",
          "frmInst",       "Label4",   "txtRoom",   "Label8",      "cmboChannel", "Option1_0",
          "Option1_8",     "Text1_0",  "Label1_0",  "Frame1",      "Check2",      "Check3",
          "Text1_1",       "Text1_2",  "Text1_3",   "Label1_1",    "Label1_2",    "Label3_0",
          "Label3_2",      "Frame2",   "Text2",     "Option2_0",   "Option2_1",   "Frame3",
          "Label11_0",     "Combo10",  "Label11_1", "Combo11",     "Label13",     "Combo13",
          "Command3",      "Command4", "Command5"})
        control(QString::fromLatin1(name));
    EXPECT_EQ(button("Command3")->text(), QStringLiteral("&Save"));
    EXPECT_EQ(button("Command5")->text(), QStringLiteral("Paste &v"));
    EXPECT_EQ(button("cmdUpload_0")->text(), QStringLiteral("Upload All"));
    EXPECT_EQ(button("cmdDownload_1")->toolTip(), QStringLiteral("Download selected macro FROM the TZ4"));
    EXPECT_EQ(button("Check2")->toolTip(),
              QStringLiteral("Pauses macro until a 'Continue' instruction is received"));
    EXPECT_EQ(box("Text1_3")->toolTip(), QStringLiteral("Turn Off time in hours"));

    EXPECT_EQ(combo("Combo1")->count(), 64);
    EXPECT_EQ(combo("Combo1")->itemText(63), QStringLiteral("Macro 64"));
    EXPECT_EQ(combo("Combo1")->currentIndex(), 0);
    EXPECT_EQ(control<QLabel>(QStringLiteral("Caption"))->text(), QStringLiteral("Macro 1"));
    EXPECT_EQ(box("Text4")->text(), storedRows()[0].comment);
    EXPECT_EQ(entries("Combo10"), (QStringList{"Holiday Mode", "Beep", "Event Control"}));
    EXPECT_EQ(entries("Combo11"), (QStringList{"Stop", "Start"}));
    EXPECT_EQ(control<QLabel>(QStringLiteral("Label11_1"))->text(), QStringLiteral("Action"));
    EXPECT_FALSE(combo("Combo13")->isVisible());
    EXPECT_EQ(combo("cmboChannel")->count(), 16);
    EXPECT_EQ(combo("cmboChannel")->currentText(), QStringLiteral("ALL"));
    for (const char* kind : {"optType_0", "optType_1", "optType_2", "optType_3"})
        EXPECT_FALSE(button(kind)->isChecked()) << kind;

    const QStringList shown = lines();
    // 32 steps and the two implied lines that follow them.
    ASSERT_EQ(shown.size(), 34);
    EXPECT_EQ(shown[0], QStringLiteral("1 - Disabled"));
    EXPECT_EQ(shown[31], QStringLiteral("32 - Disabled"));
    EXPECT_EQ(shown[32], QStringLiteral("      - ---- Pause ----"));
    EXPECT_EQ(shown[33], QStringLiteral("      - Goto Step 1"));
    EXPECT_EQ(list1()->currentRow(), -1) << "no step is selected at load";

    // The texts are measured once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    EXPECT_EQ(test::clippedTexts(window()), QStringList());
    // The third box of this frame is hidden at load and appears with "Event Control". Its widest
    // content has to be checked for clipping separately from the first state.
    click("optType_3");
    choose("Combo10", QStringLiteral("Event Control"));
    choose("Combo13", QStringLiteral("Room 255"));
    EXPECT_EQ(test::clippedTexts(window()), QStringList());
    // The picture is for looking at; no check reads it.
    window()->grab().save(QDir::temp().filePath(QStringLiteral("macro_window.png")));
}

// Every kind's controls and the widest step lines, in the design font and a larger one.
TEST_F(MacroWindowTest, CaptionsFitInEveryStateAndALargerFont) {
    // One step for each set of controls, with values that make long lines. The last one, for
    // example, is a Goto whose stored 3F is 63, shown as step 64 because steps are stored from 0.
    storeSteps(0, {QStringLiteral("21035802"), QStringLiteral("4101AF00"), QStringLiteral("4105FF00"),
                   QStringLiteral("01FFFCFF"), QStringLiteral("05003F00")});
    for (const double points : {0.0, 12.0}) {
        // Left empty in the first pass, which keeps the design font. In the second it holds the
        // larger size, and it is set before open() so that the window is built with it.
        std::optional<test::ScopedFontSize> font;
        if (points > 0)
            font.emplace(points);
        ASSERT_NE(open(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        EXPECT_EQ(test::clippedTexts(window()), QStringList()) << points;
        for (int line = 0; line < 5; ++line) {
            clickLine(line);
            EXPECT_EQ(test::clippedTexts(window()), QStringList()) << points << " line " << line;
        }
        choose("Combo10", QStringLiteral("Holiday Mode"));
        EXPECT_EQ(test::clippedTexts(window()), QStringList()) << points;
        // The widest lines are read whole, without scrolling sideways.
        const QFontMetrics metrics(list1()->font());
        for (int line = 0; line < 5; ++line) {
            // The viewport is the part of the list that shows text, without frame and scroll bar,
            // so a line that fits it needs no sideways scrolling.
            EXPECT_LE(metrics.horizontalAdvance(list1()->item(line)->text()), list1()->viewport()->width())
                << points << " " << list1()->item(line)->text().toStdString();
        }
        window()->grab().save(
            QDir::temp().filePath(QStringLiteral("macro_window_%1pt.png").arg(static_cast<int>(points))));
        // The window goes before the next pass, so that the next open() builds a new one in the
        // other font.
        test::unloadAllWindows();
    }
    EXPECT_EQ(env.messages.texts(), QStringList());
}

TEST_F(MacroWindowTest, FixedLinesSayWhatTheyAreAndSelectStep32) {
    // Step 32 is the last 8 digits of the second half, after 120 zeros. Its 5A is 90 seconds,
    // shown below as 1 minute and 30 seconds, which proves that this step was loaded and not just
    // highlighted.
    test::storeMacroTexts(project.database(), 0, kZeroHalf, kZeroHalf.left(120) + QStringLiteral("21005A00"));
    open();
    clickLine(33);
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text,
              QStringLiteral(
                  "The bottom 2 entries are implied steps that show what happens when the macro finishes.  "
                  "They are not editable."));
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Information"));
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Information);
    // Row 33 was pressed, but the selection ends on row 31, the last step that can be edited. The
    // list and the window's own step number must agree on that.
    EXPECT_EQ(list1()->currentRow(), 31);
    EXPECT_EQ(window()->selectedStep(), 31);
    EXPECT_TRUE(button("optType_1")->isChecked());
    EXPECT_EQ(box("Text1_1")->text(), QStringLiteral("1"));
    EXPECT_EQ(box("Text1_2")->text(), QStringLiteral("30"));
}

TEST_F(MacroWindowTest, TheMouseAsksToSaveTheKeyboardDoesNot) {
    storeSteps(0, {QStringLiteral("010C0400"), QStringLiteral("01034C80")});
    open();
    // Room 0C is 12. The controls must show the stored step before the edit, or the later
    // comparison of old and new would mean nothing.
    clickLine(0);
    EXPECT_EQ(box("txtRoom")->text(), QStringLiteral("12"));
    EXPECT_TRUE(button("Option1_1")->isChecked());
    retype(box("txtRoom"), QStringLiteral("13"));
    list1()->setFocus();
    // Moves the selection without a mouse press, and so passes by the question that a press asks.
    QTest::keyClick(list1(), Qt::Key_Down);
    EXPECT_EQ(list1()->currentRow(), 1);
    EXPECT_TRUE(env.messages.shown().isEmpty()) << "the keyboard drops the edit without a question";
    EXPECT_EQ(lines()[0], QStringLiteral("1 - Ro:12  Ch:All  Scene 2"));
    EXPECT_EQ(box("txtRoom")->text(), QStringLiteral("3"));

    // With the mouse: No drops the edit, Yes saves it.
    retype(box("txtRoom"), QStringLiteral("14"));
    env.messages.answers = {MessageAnswer::No};
    clickLine(0);
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text, QStringLiteral("Save Changes?"));
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Save"));
    EXPECT_EQ(env.messages.shown()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Question);
    EXPECT_EQ(lines()[1], QStringLiteral("2 - Ro:3  Ch:4  Level 50%"));

    retype(box("txtRoom"), QStringLiteral("14"));
    env.messages.clear();
    env.messages.answers = {MessageAnswer::Yes};
    // Yes saves into step 1, the one being left, and then goes on to the pressed line. Saving into
    // the pressed line instead would overwrite step 2.
    clickLine(1);
    EXPECT_EQ(env.messages.texts(), QStringList{"Save Changes?"});
    EXPECT_EQ(lines()[0], QStringLiteral("1 - Ro:14  Ch:All  Scene 2"));
    EXPECT_EQ(list1()->currentRow(), 1);
    EXPECT_EQ(box("txtRoom")->text(), QStringLiteral("3"));
    // Unchanged, the next press asks nothing.
    env.messages.clear();
    clickLine(2);
    EXPECT_TRUE(env.messages.shown().isEmpty());

    // Saving a step changes the row held by the window only. The file gets it when the window
    // closes: room 14 appears there as 0E, and the second step is unchanged.
    EXPECT_EQ(storedRows()[0].data1.left(8), QStringLiteral("010C0400")) << "written when the row is left";
    window()->close();
    EXPECT_EQ(storedRows()[0].data1.left(16), QStringLiteral("010E040001034C80"));
}

TEST_F(MacroWindowTest, ADownloadedSceneWithALevelCountsAsChanged) {
    // A scene step whose last byte is 80 where the editor would write 00. The question comes from
    // comparing the stored step with what the controls would encode, so this step differs from
    // itself although nothing was typed.
    storeSteps(0, {QStringLiteral("010C0480")});
    open();
    clickLine(0);
    env.messages.answers = {MessageAnswer::Yes};
    clickLine(1);
    EXPECT_EQ(env.messages.texts(), QStringList{"Save Changes?"});
    window()->close();
    EXPECT_EQ(storedRows()[0].data1.left(8), QStringLiteral("010C0400")) << "Yes stores the canonical form";
}

TEST_F(MacroWindowTest, AnEmptyStepSavesWithoutAskingWhenEnabled) {
    // A step stored as 02000000 is listed as "Empty" and loads with Check1 off. Two are stored, so
    // that one can be left with the box off and the other with it on.
    storeSteps(0, {QStringLiteral("010C0400"), QStringLiteral("02000000"), QStringLiteral("02000000")});
    open();
    EXPECT_EQ(lines()[1], QStringLiteral("2 - Empty"));
    clickLine(1);
    EXPECT_FALSE(button("Check1")->isChecked());
    retype(box("txtRoom"), QStringLiteral("5"));
    // With Check1 off the typed room does not count as an edit to keep: there is no question and
    // no change.
    clickLine(2);
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(lines()[1], QStringLiteral("2 - Empty")) << "not enabled: dropped";

    // Turning Check1 on makes the same kind of edit count. Leaving the step then saves it, and
    // there is no question because an empty step has nothing to lose.
    click("Check1");
    retype(box("txtRoom"), QStringLiteral("6"));
    clickLine(0);
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(lines()[2], QStringLiteral("3 - Ro:6  Ch:All  Off"));
}

TEST_F(MacroWindowTest, SaveCopyPasteAndDeleteAll) {
    open();
    // Before any step was shown Save has nothing to write.
    click("Command3");
    EXPECT_EQ(lines()[0], QStringLiteral("1 - Disabled"));
    EXPECT_TRUE(env.messages.shown().isEmpty());

    clickLine(2);
    click("Check1");
    click("optType_2");
    click("Option2_1");
    retype(box("Text2"), QStringLiteral("4"));
    click("Command3");
    EXPECT_EQ(lines()[2], QStringLiteral("3 - Goto Step 4"));
    // Goto counts from 0 in the stored step: step 4 becomes 03. The 01 before it comes with the
    // choice of Option2_1.
    EXPECT_EQ(window()->stepBuffer(), QStringLiteral("05010300"));

    click("Command4");
    clickLine(5);
    // Paste fills the controls only. The list keeps "Disabled" until Save, so a pasted step can
    // still be changed or dropped.
    click("Command5");
    EXPECT_TRUE(button("optType_2")->isChecked());
    EXPECT_EQ(box("Text2")->text(), QStringLiteral("4"));
    EXPECT_EQ(lines()[5], QStringLiteral("6 - Disabled")) << "pasted, not yet saved";
    click("Command3");
    EXPECT_EQ(lines()[5], QStringLiteral("6 - Goto Step 4"));

    // A value the step cannot hold is reported and nothing is stored; the editor keeps it.
    clickLine(0);
    click("optType_0");
    // Pasted because typing would turn the minus sign into a digit. The box lets a whole negative
    // number through, and the refusal comes when Save encodes the step.
    paste(box("txtRoom"), QStringLiteral("-5"));
    EXPECT_EQ(box("txtRoom")->text(), QStringLiteral("-5")) << "a negative room passes the box";
    click("Command3");
    EXPECT_EQ(env.messages.texts(),
              QStringList{"Error in saveOpts routine.  Please check the macro values before uploading."});
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
    EXPECT_EQ(lines()[0], QStringLiteral("1 - Disabled"));
    EXPECT_EQ(box("txtRoom")->text(), QStringLiteral("-5"));

    env.messages.clear();
    env.messages.answers = {MessageAnswer::No};
    click("Command6");
    EXPECT_EQ(env.messages.texts(), QStringList{"Delete all macro steps.  Are you sure?"});
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Delete Check"));
    EXPECT_EQ(lines()[2], QStringLiteral("3 - Goto Step 4"));
    env.messages.answers = {MessageAnswer::Yes};
    click("Command6");
    // Only the 32 steps are compared; the two implied lines below them are not part of the macro.
    for (int step = 0; step < 32; ++step)
        EXPECT_EQ(lines()[step], QStringLiteral("%1 - Disabled").arg(step + 1));
    // The deletion is pending in the window like any other edit. Submitting it stands for leaving
    // the row, after which the file holds the zeros.
    submitAllPendingEdits();
    EXPECT_EQ(storedRows()[0].data1, kZeroHalf);
}

TEST_F(MacroWindowTest, BoxesCorrectWhatIsTyped) {
    open();
    clickLine(0);
    struct Case {
        const char* kind;
        const char* box;
        const char* typed;
        const char* left;
    };
    // Typed one character at a time, so each correction works on what is there so far. When a
    // number grows too large its first digit goes: "25" hours becomes "5", "256" becomes "56" and
    // "101" becomes "01". A character that is no digit in an otherwise empty box becomes "0", so
    // "-7" ends as "07". Later ones are dropped, and a step number of 0 becomes 1.
    const Case cases[] = {
        {"optType_1", "Text1_3", "25", "5"},   {"optType_1", "Text1_1", "75", "5"},
        {"optType_1", "Text1_2", "7x", "7"},   {"optType_0", "Text1_0", "101", "01"},
        {"optType_0", "Text1_0", "a", "0"},    {"optType_0", "Text1_0", "-7", "07"},
        {"optType_0", "txtRoom", "256", "56"}, {"optType_0", "txtRoom", "1 2", "12"},
        {"optType_2", "Text2", "0", "1"},      {"optType_2", "Text2", "65", "5"},
    };
    for (const Case& c : cases) {
        click(c.kind);
        retype(box(c.box), QString::fromLatin1(c.typed));
        EXPECT_EQ(box(c.box)->text(), QString::fromLatin1(c.left)) << c.box << " " << c.typed;
        // A correction replaces the box's text. If the cursor did not end behind it, the next
        // typed digit would land in the wrong place.
        EXPECT_EQ(box(c.box)->cursorPosition(), box(c.box)->text().size()) << c.box << " " << c.typed;
    }
    // A whole negative number passes (the step's encoding reports it); a pasted word becomes its value.
    click("optType_0");
    paste(box("Text1_0"), QStringLiteral("-7"));
    EXPECT_EQ(box("Text1_0")->text(), QStringLiteral("-7"));
    paste(box("txtRoom"), QStringLiteral("12ab"));
    EXPECT_EQ(box("txtRoom")->text(), QStringLiteral("12"));
    click("optType_1");
    // A minus sign passes only as part of a whole number. With a letter behind it the text is
    // corrected, and the sign goes as well.
    paste(box("Text1_3"), QStringLiteral("-3x"));
    EXPECT_EQ(box("Text1_3")->text(), QStringLiteral("3"));
}

TEST_F(MacroWindowTest, LoadedValuesAreShownAsStored) {
    // 65535 s is 18:12:15, more hours than a user may type.
    storeSteps(0, {QStringLiteral("2100FFFF")});
    open();
    clickLine(0);
    // 65535 - 18 * 3600 = 735, which is 12 * 60 + 15. Loading must not apply the typing limit:
    // cutting 18 to 8 would change the stored time.
    EXPECT_EQ(box("Text1_3")->text(), QStringLiteral("18"));
    EXPECT_EQ(box("Text1_1")->text(), QStringLiteral("12"));
    EXPECT_EQ(box("Text1_2")->text(), QStringLiteral("15"));
    env.messages.answers = {MessageAnswer::Yes};
    // The controls must encode back to FFFF. If loading had altered one of the boxes, this press
    // would ask whether to save.
    clickLine(1);
    EXPECT_TRUE(env.messages.shown().isEmpty()) << "nothing changed";
}

// A comment longer than the box's cap is shown whole; the next macro's short comment gives the box
// its own cap of 70 back, so typing there stops at 70 characters.
TEST_F(MacroWindowTest, AShortCommentAfterALongOneHasTheBoxsOwnCapBack) {
    const QString longComment(100, QLatin1Char('c'));
    {
        // The block ends the test's own connection before the window opens the project. The first
        // row gets the 100 characters and the others get "Two".
        DatabaseConnection connection(project.database());
        ASSERT_TRUE(connection.isOpen());
        QSqlQuery query(connection.database());
        ASSERT_TRUE(
            query.exec(QStringLiteral("UPDATE Macro SET Comment = CASE WHEN rowid = (SELECT min(rowid) "
                                      "FROM Macro) THEN '%1' ELSE 'Two' END")
                           .arg(longComment)));
    }
    open();
    ASSERT_EQ(box("Text4")->text(), longComment);
    navigate("Next");
    ASSERT_EQ(box("Text4")->text(), QStringLiteral("Two"));
    box("Text4")->setFocus();
    QTest::keyClick(box("Text4"), Qt::Key_End);
    QTest::keyClicks(box("Text4"), QString(80, QLatin1Char('x')));
    // Three characters are there already, so 67 of the 80 typed fit under the cap of 70 and the
    // last 13 are refused.
    EXPECT_EQ(box("Text4")->text(), QStringLiteral("Two") + QString(67, QLatin1Char('x')));
    EXPECT_EQ(test::clippedTexts(window()), QStringList());
}

// Macro 1 is deleted by another program while the editor shows it: leaving it with a new comment says
// so, naming the file, and no other macro takes the comment.
TEST_F(MacroWindowTest, AMacroDeletedByAnotherProgramIsSaidWhenItsEditIsStored) {
    open();
    retype(box("Text4"), QStringLiteral("Lobby lights"));
    {
        // A second connection plays the other program. The row is removed after the comment was
        // typed and before it is written, so the window finds out only when Next stores the edit.
        DatabaseConnection other(project.database());
        ASSERT_TRUE(other.isOpen());
        QSqlQuery remove(other.database());
        ASSERT_TRUE(
            remove.exec(QStringLiteral("DELETE FROM Macro WHERE rowid = (SELECT min(rowid) FROM Macro)")));
    }
    navigate("Next");
    EXPECT_EQ(env.messages.texts(),
              QStringList{
                  QStringLiteral("The macro is no longer in the project file '%1' (another program may have "
                                 "deleted it): the change was not kept.")
                      .arg(project.database())});
    // The row that is now first could easily be mistaken for the deleted one, so the remaining
    // rows are searched for the comment.
    for (const MacroRow& row : storedRows())
        EXPECT_NE(row.comment, QStringLiteral("Lobby lights"));
}

TEST_F(MacroWindowTest, EachKindEnablesItsControls) {
    open();
    // In Qt a child of a disabled frame reports itself disabled, so asking a single control also
    // covers the frame around it.
    const auto enabled = [this](const char* name) { return control(QString::fromLatin1(name))->isEnabled(); };
    EXPECT_FALSE(enabled("frmInst"));
    EXPECT_FALSE(enabled("Frame3"));
    click("optType_0");
    EXPECT_TRUE(enabled("txtRoom"));
    EXPECT_TRUE(enabled("Option1_8"));
    EXPECT_FALSE(enabled("Text2"));
    EXPECT_FALSE(enabled("Check2"));
    click("optType_2");
    EXPECT_TRUE(enabled("Text2"));
    EXPECT_TRUE(enabled("Option2_0"));
    EXPECT_FALSE(enabled("txtRoom"));
    click("optType_1");
    EXPECT_TRUE(enabled("Check2"));
    EXPECT_TRUE(enabled("Text1_3"));
    EXPECT_FALSE(enabled("Text2"));
    // Check2 turns the delay into a pause, which needs a time only when Check3 adds the time-out.
    // Check3 is therefore enabled first and the time boxes follow it.
    click("Check2");
    EXPECT_TRUE(enabled("Check3"));
    EXPECT_FALSE(enabled("Text1_3")) << "a pause without time-out has no time";
    EXPECT_FALSE(enabled("Label3_0"));
    click("Check3");
    EXPECT_TRUE(enabled("Text1_1"));
    // Back to a plain delay: the time is needed again whatever Check3 says, and Check3 itself has
    // no use.
    click("Check2");
    EXPECT_FALSE(enabled("Check3"));
    EXPECT_TRUE(enabled("Text1_2"));

    click("optType_3");
    EXPECT_TRUE(enabled("Combo10"));
    EXPECT_FALSE(enabled("Check2"));
    choose("Combo10", QStringLiteral("Beep"));
    // The choice in Combo10 refills the other boxes, renames their labels and picks a default. An
    // index kept from the previous list would mean something else in the new one.
    EXPECT_EQ(entries("Combo11"), (QStringList{"Short", "Medium", "Long", "V Long"}));
    EXPECT_EQ(combo("Combo11")->currentText(), QStringLiteral("Medium"));
    EXPECT_EQ(control<QLabel>(QStringLiteral("Label11_1"))->text(), QStringLiteral("Length"));
    EXPECT_EQ(control<QLabel>(QStringLiteral("Label13"))->text(), QStringLiteral("Pitch"));
    EXPECT_TRUE(combo("Combo13")->isVisible());
    EXPECT_EQ(combo("Combo13")->currentText(), QStringLiteral("Medium"));
    choose("Combo10", QStringLiteral("Event Control"));
    EXPECT_EQ(combo("Combo13")->count(), 257);
    EXPECT_EQ(combo("Combo13")->currentText(), QStringLiteral("All Events"));
    EXPECT_EQ(control<QLabel>(QStringLiteral("Label13"))->text(), QStringLiteral("Events in"));
    EXPECT_EQ(entries("Combo11"), (QStringList{"Enable", "Disable"}));
    choose("Combo10", QStringLiteral("Holiday Mode"));
    EXPECT_FALSE(combo("Combo13")->isVisible());
    // Hiding leaves the list alone, so code that reads this box has to look at Combo10 first to
    // know whether its value applies.
    EXPECT_EQ(combo("Combo13")->count(), 257) << "hidden with its entries";
}

TEST_F(MacroWindowTest, LoadingAStepRunsTheClickActions) {
    // A beep, an event control and a pause without time-out. Together they make the editor switch
    // lists and frames with each step loaded.
    storeSteps(0, {QStringLiteral("4101AF00"), QStringLiteral("41040400"), QStringLiteral("21010000")});
    open();
    clickLine(0);
    EXPECT_TRUE(control(QStringLiteral("Frame3"))->isEnabled());
    EXPECT_FALSE(control(QStringLiteral("frmInst"))->isEnabled());
    EXPECT_EQ(combo("Combo10")->currentText(), QStringLiteral("Beep"));
    EXPECT_EQ(combo("Combo11")->currentText(), QStringLiteral("V Long"));
    EXPECT_EQ(combo("Combo13")->currentText(), QStringLiteral("V Low"));
    clickLine(1);
    EXPECT_EQ(combo("Combo10")->currentText(), QStringLiteral("Event Control"));
    EXPECT_EQ(combo("Combo11")->currentText(), QStringLiteral("Enable"));
    // "V Low" and "Room 4" belong to different lists of the same box. The list has to be refilled
    // for the loaded kind before its entry is selected, or the entry would not be found.
    EXPECT_EQ(combo("Combo13")->currentText(), QStringLiteral("Room 4"));
    clickLine(2);
    EXPECT_TRUE(button("optType_1")->isChecked());
    EXPECT_TRUE(button("Check2")->isChecked());
    EXPECT_TRUE(control(QStringLiteral("Check3"))->isEnabled());
    // The pause without time-out has no time to enter, and loading it must disable the boxes just
    // as clicking the controls would.
    EXPECT_FALSE(control(QStringLiteral("Text1_3"))->isEnabled());
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(MacroWindowTest, NavigatorAndSelectorMoveBetweenRows) {
    storeSteps(0, {}, {});
    const QString disabled(8, QLatin1Char('0'));
    // Four disabled steps put the Goto at step 5, the line selected in the first macro. Its 06 is
    // shown as step 7.
    storeSteps(1, {disabled, disabled, disabled, disabled, QStringLiteral("05000600")});
    // A row with a text of only 4 digits and an empty one, to see how the editor completes it.
    test::storeMacroTexts(project.database(), 9, QStringLiteral("0102"), QString());
    open();
    clickLine(4);
    retype(box("Text4"), QStringLiteral("First macro"));
    navigate("Next");
    EXPECT_EQ(control<QLabel>(QStringLiteral("Caption"))->text(), QStringLiteral("Macro 2"));
    EXPECT_EQ(combo("Combo1")->currentIndex(), 1);
    // The selected line stays when the row changes, but the editor must load that step from the
    // new row and not keep showing the old one.
    EXPECT_EQ(list1()->currentRow(), 4);
    EXPECT_TRUE(button("optType_2")->isChecked()) << "step 5 of the new row is in the editor";
    EXPECT_EQ(box("Text2")->text(), QStringLiteral("7"));
    EXPECT_EQ(storedRows()[0].comment, QStringLiteral("First macro")) << "written on leaving the row";

    combo("Combo1")->setFocus();
    // The selector only counts as the user's choice while it has the focus, and focus may arrive
    // later than the call, so the test waits for it.
    ASSERT_TRUE(waitFor([this] { return combo("Combo1")->hasFocus(); }, 1000));
    choose("Combo1", QStringLiteral("Macro 10"));
    EXPECT_EQ(window()->currentPosition(), 9);
    EXPECT_EQ(control<QLabel>(QStringLiteral("Caption"))->text(), QStringLiteral("Macro 10"));
    EXPECT_EQ(lines()[0], QStringLiteral("1 - Ro:2  Ch:All  Off"));
    navigate("Previous");
    EXPECT_EQ(window()->currentPosition(), 8);
    EXPECT_EQ(combo("Combo1")->currentIndex(), 8) << "pressing the navigator ends the selector's part";
    // Leaving the row writes it at full length: 4 digits and 124 zeros make 128. The user typed
    // nothing here, so showing such a row is enough to complete it.
    EXPECT_EQ(storedRows()[9].data1, QStringLiteral("0102") + kZeroHalf.left(124))
        << "short texts are padded";
    EXPECT_EQ(storedRows()[9].data2, kZeroHalf);
}

TEST_F(MacroWindowTest, TransfersSendWhatTheWindowShows) {
    open();
    clickLine(0);
    click("Check1");
    click("optType_2");
    retype(box("Text2"), QStringLiteral("9"));
    click("Command3");
    click("cmdUpload_1");
    // The row was not left between Save and the upload, so these bytes show that a pending edit is
    // included. Step 9 is stored as 08.
    EXPECT_EQ(clockBytes(clock_memory::macroAddress(0), 4), QByteArray::fromHex("05000800"));
    EXPECT_EQ(memory.blockWrites(), 2);
    EXPECT_TRUE(window()->isEnabled());

    for (int macro = 0; macro < clock_memory::kMacroCount; ++macro)
        memory.setBytes(0, clock_memory::macroAddress(macro), test::macroImage(macro));
    navigate("Next");
    // Downloading one macro stays on its row and reloads it. The first macro keeps the step made
    // above, although the clock now holds a different image for it.
    click("cmdDownload_1");
    EXPECT_EQ(window()->currentPosition(), 1);
    EXPECT_EQ(window()->currentRow()->data1, test::macroHalfText(test::macroImage(1), 0));
    EXPECT_EQ(storedRows()[0].data1.left(8), QStringLiteral("05000800"));

    // Downloading all replaces the table's contents, so the window loads again from the first row
    // instead of keeping its place. Row 64 is checked as well, to see that the run reached the
    // end.
    click("cmdDownload_0");
    EXPECT_EQ(window()->currentPosition(), 0) << "back at the first row";
    EXPECT_EQ(window()->currentRow()->data1, test::macroHalfText(test::macroImage(0), 0));
    EXPECT_EQ(storedRows()[63].data2, test::macroHalfText(test::macroImage(63), 1));
    EXPECT_TRUE(window()->isEnabled());
    EXPECT_TRUE(env.messages.shown().isEmpty());

    gTimeClockPresent = false;
    sim.clearReceived();
    click("cmdUpload_0");
    EXPECT_EQ(env.messages.texts(),
              QStringList{"TZ4 not detected! Please connect the TZ4 your computer and try again."});
    EXPECT_TRUE(sim.received().isEmpty());
}

// An Upload while the step editor shows changes not saved asks first: Cancel sends nothing, No sends
// the macro as its step list shows it and says so afterwards, Yes saves the step and sends it. A pasted
// step not yet saved is such a change too.
TEST_F(MacroWindowTest, AnUploadWithUnsavedStepChangesAsksWhetherToSaveThemFirst) {
    storeSteps(0, {QStringLiteral("010C0400")});
    open();
    EXPECT_EQ(test::clippedTexts(window()), QStringList());
    clickLine(0);
    const QString question =
        QStringLiteral("Step 1 of macro 1 has changes that are not saved.  Save them before the upload?");
    // Shown as stored: nothing to ask.
    EXPECT_EQ(env.messages.textsOf([&] { click("cmdUpload_1"); }), QStringList());
    EXPECT_EQ(clockBytes(clock_memory::macroAddress(0), 4), QByteArray::fromHex("010C0400"));

    retype(box("txtRoom"), QStringLiteral("13"));
    // The upload just done has already written blocks, so the next ones are judged by whether this
    // count grows.
    const int writes = memory.blockWrites();
    EXPECT_EQ(env.messages.textsOf([&] { click("cmdUpload_1"); }, {MessageAnswer::Cancel}),
              QStringList{question});
    EXPECT_EQ(env.messages.shown()[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(memory.blockWrites(), writes);

    // No sends the list's version, room 12 as 0C, and leaves 13 in the box. The second message is
    // there because the window now shows something the clock does not hold.
    EXPECT_EQ(env.messages.textsOf([&] { click("cmdUpload_1"); }, {MessageAnswer::No}),
              (QStringList{question,
                           "The time clock was sent macro 1 as stored, not the changes shown to "
                           "step 1, which are not saved."}));
    EXPECT_GT(memory.blockWrites(), writes);
    EXPECT_EQ(clockBytes(clock_memory::macroAddress(0), 4), QByteArray::fromHex("010C0400"));
    EXPECT_EQ(box("txtRoom")->text(), QStringLiteral("13")) << "the change is still shown";

    // "Upload All" names the macro whose step is changed.
    EXPECT_EQ(env.messages.textsOf([&] { click("cmdUpload_0"); }, {MessageAnswer::Yes}),
              QStringList{question});
    // Yes saves first and sends afterwards: 0D is room 13, and the list line has changed with it.
    EXPECT_EQ(clockBytes(clock_memory::macroAddress(0), 4), QByteArray::fromHex("010D0400"));
    EXPECT_EQ(lines()[0], QStringLiteral("1 - Ro:13  Ch:All  Scene 2"));

    // A pasted step is shown, not saved: asked about too.
    clickLine(0);
    click("Command4");
    clickLine(1);
    // Step 2 is disabled in the list while the controls show the copied step. That difference
    // alone is enough to raise the question, without anything being typed.
    click("Command5");
    EXPECT_EQ(env.messages.textsOf([&] { click("cmdUpload_1"); }, {MessageAnswer::Cancel}),
              QStringList{"Step 2 of macro 1 has changes that are not saved.  Save them before the upload?"});
}

// One macro's upload refused for want of a clock says only that, also after an earlier upload was
// cancelled: it changed nothing on the clock. One cut by the window's close says what the clock holds.
TEST_F(MacroWindowTest, OneMacrosUploadSaysWhatTheClockHoldsOnlyWhenItWasCut) {
    open();
    int blocks = 0;
    test::SilenceThenCancel cancel(
        sim, [&](const QString& line) { return line.size() == 128 && ++blocks == 2; }, 500);
    click("cmdUpload_0");
    ASSERT_TRUE(cancel.pressed());
    EXPECT_EQ(
        env.messages.texts().value(1),
        QStringLiteral("The time clock holds a partial upload of the macros.  Please repeat the upload."));

    sim.clearFaults();
    sim.clearReceived();
    env.messages.clear();
    // The same window goes on after the cancelled run. A note left over from it would show up here
    // as a second message about a partial upload.
    gTimeClockPresent = false;
    click("cmdUpload_1");
    EXPECT_EQ(env.messages.texts(),
              QStringList{"TZ4 not detected! Please connect the TZ4 your computer and try again."});
    EXPECT_TRUE(sim.received().isEmpty());

    gTimeClockPresent = true;
    env.messages.clear();
    env.messages.answers = {MessageAnswer::Yes};
    std::optional<bool> accepted;
    sim.addCommandHandler([&](const QString& line) -> std::optional<QString> {
        // An optional that holds false still counts as set, so once the close has returned, later
        // blocks do not trigger another one.
        if (line.size() == 128 && !accepted)
            accepted = window()->close();
        return std::nullopt;
    });
    click("cmdUpload_1");
    // The close was refused while the upload ran and is carried out later from the event loop,
    // which has to run before the window is looked at.
    processPendingEvents();
    EXPECT_EQ(accepted, false);
    EXPECT_EQ(
        env.messages.texts(),
        (QStringList{"Cancel Incomplete Upload - Are you sure?",
                     "The time clock holds a partial upload of the macro.  Please repeat the upload."}));
    // Closing may have destroyed the window, in which case there is nothing left to ask about its
    // visibility.
    EXPECT_TRUE(window() == nullptr || !window()->isVisible()) << "closed once the upload had ended";
}

// The window's close box answered Yes while one macro's page is read: the read stops, and that is no
// problem of the clock.
TEST_F(MacroWindowTest, ClosingTheWindowDuringADownloadOfOneMacroReportsNoProblem) {
    open();
    for (int macro = 0; macro < clock_memory::kMacroCount; ++macro)
        memory.setBytes(0, clock_memory::macroAddress(macro), test::macroImage(macro));
    const QList<MacroRow> before = storedRows();
    env.messages.answers = {MessageAnswer::Yes};
    std::optional<bool> accepted;
    sim.addCommandHandler([&](const QString& line) -> std::optional<QString> {
        if (line == QLatin1String("bre") && !accepted) {
            // Silencing the clock before the close keeps the page from arriving while the question
            // is answered. The read can then end only through the cancel.
            sim.setFault(sim::Fault::Silence);
            accepted = window()->close();
        }
        return std::nullopt;
    });
    click("cmdDownload_1");
    processPendingEvents();
    EXPECT_EQ(accepted, false);
    // The close question is the one message. A cancelled read must not be reported as a download
    // problem, even though the clock did fall silent.
    EXPECT_EQ(env.messages.texts(), QStringList{"Cancel Incomplete Upload - Are you sure?"});
    EXPECT_EQ(storedRows()[0].data1, before[0].data1) << "nothing read, nothing stored";
    EXPECT_TRUE(window() == nullptr || !window()->isVisible()) << "closed once the read had ended";
}

class MacroMenuTest : public test::TimeClockMenuFixture {};

TEST_F(MacroMenuTest, TimeClockMacrosOpensTheMacroEditor) {
    ASSERT_NE(loadWithClock(), nullptr);
    QAction* macros = menuItem(QStringLiteral("mnuMacroTZ4"));
    ASSERT_NE(macros, nullptr);
    EXPECT_TRUE(macros->isEnabled());
    macros->trigger();
    // The menu action returns no window, so the test looks it up among the loaded ones. Finding it
    // by type shows that the item opens this editor and no other.
    auto* window = WindowRegistry::loaded<MacroWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->objectName(), QStringLiteral("frmMacro"));
    EXPECT_EQ(window->currentPosition(), 0);
}
