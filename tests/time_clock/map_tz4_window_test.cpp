/*
 * Drives the map window through its controls and checks what the project database, the message log
 * and the simulated clock hold afterwards. The tests write maps as hex texts straight into the
 * table, open the window, which walks over the rows to build its list, and then click, type and
 * choose as a user would. Results are read back from the table as well as from the controls, so a
 * change that is only shown can be told from one that is stored. Order matters: maps are stored
 * before the window opens, and answers are queued before the step that asks. The log is cleared
 * where a later step needs its own count of questions.
 */
#include "map_tz4_window.h"
#include "clock_memory_map.h"
#include "clock_window_test.h"
#include "common/pending_edits.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "database/database_test_support.h"
#include "database/record_navigator.h"
#include "device_identity.h"
#include "input_map_fixture.h"
#include "input_map_record.h"
#include "link/link_state.h"
#include "support/clipped_text.h"
#include "support/stub_windows.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace kestal;

namespace {

// A stored map is 16 hex digits, two for each of its 8 bytes. Counting from 0, byte 1 is the radio
// room, byte 2 the channel and the command (22 is channel 2, Fade Down), byte 3 holds the minute
// in its low six bits, byte 4 the hour, byte 5 the day mask, and bytes 6 and 7 the action. A text
// of zeros is listed as a disabled map.
const QString kZeros = QStringLiteral("0000000000000000");
// Map 12 of the examples: radio room 5, all channels, Scene 1, every day, Start/Continue macro 3.
const QString kRadioMacroMap = QStringLiteral(
    "0105030000"
    "7FC200");
// Map 7 of the examples: both edges of the auxiliary input, command to room 10 channel 3 Off.
const QString kAuxCommandMap = QStringLiteral("25808080007F0A30");
// Radio room 9, channel 2, Fade Down; Beep Medium High.
const QString kRadioBeepMap = QStringLiteral(
    "1109220000"
    "7F0114");

// Takes the map number as shown, counted from 1, while list rows count from 0. The number is
// padded with spaces to three places, so 4 gives "  4: Disabled" and 128 gives "128: Disabled".
QString disabledLine(int map) {
    return QStringLiteral("%1: Disabled").arg(map, 3);
}

}  // namespace

class MapTz4WindowTest : public test::ClockWindowTest<MapTz4Window, showMapTz4Window> {
  protected:
    // Writes to the table behind the window's back. An open window does not have to show the new
    // texts until it reads the rows again, which some tests below rely on.
    void store(const QStringList& texts) { test::storeMapTexts(project.database(), texts); }
    QStringList stored() const { return test::storedMapTexts(project.database()); }
    // Picks the save questions out of the log by their text and returns their titles. Warnings and
    // transfer messages are left out, so the size of the result is the number of times saving was
    // offered since the log was last cleared.
    QStringList saveQuestions() const {
        QStringList asked;
        for (const MessageRequest& shown : env.messages.shown()) {
            if (shown.text == kSaveChangesText)
                asked.append(shown.title);
        }
        return asked;
    }
    QString caption() const { return control<RecordNavigator>(QStringLiteral("Data1"))->caption(); }
};

// Pins the names, captions, tool tips and list entries. The other tests find controls by these
// names and choose entries by these texts, so a renamed control or entry breaks more than this
// test.
TEST_F(MapTz4WindowTest, NamedControlsOfTheDesign) {
    store({kRadioMacroMap, kAuxCommandMap, kRadioBeepMap});
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(window()->objectName(), QStringLiteral("frmMapTZ4"));
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("TZ4 Mapping"));
    for (const char* name :
         {"Active",   "Option4_0", "Option4_1", "Label12",    "Combo12",   "Label1_0",  "txtRoom",
          "Label2",   "Combo1",    "Label3_1",  "Combo2",     "Option1_0", "Option1_3", "Frame3",
          "Text1_3",  "Label3_0",  "Label1_2",  "Text1_1",    "Label3_2",  "Option2_0", "Option2_1",
          "Check1_0", "Check1_6",  "Command5",  "Option3_0",  "Option3_1", "Option3_2", "Label1_3",
          "Text2",    "Label4",    "Combo4",    "Label3_4",   "Combo3",    "Label5",    "Label6",
          "Combo7",   "Combo5",    "Check2",    "Label7",     "Combo8",    "Combo6",    "Label11_0",
          "Combo10",  "Label11_1", "Combo11",   "Label13",    "Combo13",   "Label8",    "Combo9",
          "Check3",   "Label10",   "List1",     "Label9",     "Comment",   "Data1",     "Command1",
          "cmdCut",   "cmdPaste",  "Command3",  "cmdDownload"})
        control(QString::fromLatin1(name));
    EXPECT_EQ(button("Active")->text(), QStringLiteral("&Enable"));
    EXPECT_EQ(button("Check3")->text(), QStringLiteral("&Hide Inactive"));
    EXPECT_EQ(button("Command1")->text(), QStringLiteral("&Save"));
    EXPECT_EQ(button("cmdCut")->text(), QStringLiteral("&Copy"));
    EXPECT_EQ(button("cmdPaste")->text(), QStringLiteral("Paste &v"));
    EXPECT_EQ(button("Command3")->toolTip(), QStringLiteral("Transfer data to TZ4"));
    EXPECT_EQ(button("cmdDownload")->toolTip(), QStringLiteral("Transfer data from TZ4"));
    EXPECT_EQ(box("Text1_3")->toolTip(), QStringLiteral("Turn Off time in hours"));
    EXPECT_EQ(box("Text1_1")->toolTip(), QStringLiteral("Turn off time in minutes"));
    EXPECT_EQ(entries("Combo12"), (QStringList{"Rising Edge", "Falling Edge", "Rising and Falling Edges"}));
    // The order of the entries in the lists matters, not just their wording: in Combo5,
    // Start/Continue is entry 3, and the example map stores it as the top two bits of C2.
    EXPECT_EQ(entries("Combo2"),
              (QStringList{"Scene 1", "Scene 2", "Scene 3", "Scene 4", "Off", "Fade Up", "Fade Down"}));
    EXPECT_EQ(entries("Combo3"), entries("Combo2"));
    // The channel takes one hex digit of a byte, so there are 16 choices, with All stored as 0 and
    // 15 as the last.
    EXPECT_EQ(entries("Combo1").size(), 16);
    EXPECT_EQ(entries("Combo4").last(), QStringLiteral("15"));
    EXPECT_EQ(entries("Combo5"), (QStringList{"Stop", "Restart", "Pause", "Start/Continue"}));
    // The macro shares its byte with the two bits of Combo5, which leaves six bits and so 64
    // macros. They are stored from 0: Start/Continue Macro 3 is 3 * 64 + 2 = 194, or C2.
    EXPECT_EQ(entries("Combo7").size(), 64);
    EXPECT_EQ(entries("Combo10"), (QStringList{"Holiday Mode", "Beep", "Event Control", "Macro Control"}));
    const QStringList rooms = entries("Combo9");
    // All comes before the rooms 0 to 255, which makes 257 entries and puts each room one place
    // after its number: room 5 is entry 6. The size is asserted first because the lines below
    // index the list.
    ASSERT_EQ(rooms.size(), 257);
    EXPECT_EQ(rooms.first(), QStringLiteral("All"));
    EXPECT_EQ(rooms[1], QStringLiteral("0"));
    EXPECT_EQ(rooms.last(), QStringLiteral("255"));
    // Lists take no typed text: every list always has an entry chosen.
    for (QComboBox* list : window()->findChildren<QComboBox*>())
        EXPECT_FALSE(list->isEditable()) << list->objectName().toStdString();
    // The first row is shown: Copy works, Paste waits for a Copy.
    EXPECT_EQ(caption(), QStringLiteral("Map:1"));
    EXPECT_TRUE(button("cmdCut")->isEnabled());
    EXPECT_FALSE(button("cmdPaste")->isEnabled());

    // Texts are measured only once the window is on screen, when the layout has given the controls
    // their real sizes.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    EXPECT_EQ(test::clippedTexts(window()), QStringList());
    // The picture is for looking at by eye; whether it could be written is not checked.
    window()->grab().save(QDir::temp().filePath(QStringLiteral("map_tz4_window.png")));
    // The rows of a command and of a special action show other controls.
    for (int line : {1, 2}) {
        clickLine(line);
        EXPECT_EQ(test::clippedTexts(window()), QStringList()) << line;
    }
    // These kinds are chosen on the row clicked last, the beep map, because their captions and
    // entries differ in length from those of Beep.
    for (const char* kind : {"Event Control", "Macro Control"}) {
        choose("Combo10", QString::fromLatin1(kind));
        EXPECT_EQ(test::clippedTexts(window()), QStringList()) << kind;
    }
    window()->grab().save(QDir::temp().filePath(QStringLiteral("map_tz4_window_special.png")));
    // Choosing another kind edits the map shown, but the row is not left afterwards, so no save
    // question is due.
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(MapTz4WindowTest, CaptionsFitInALargerFont) {
    // Set before the window is built, so that its controls are laid out with the larger font from
    // the start. The object has to live until the end of the test to keep the size in force.
    const test::ScopedFontSize font(12);
    store({kRadioBeepMap});
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    EXPECT_EQ(test::clippedTexts(window()), QStringList());
    window()->grab().save(QDir::temp().filePath(QStringLiteral("map_tz4_window_12pt.png")));
}

// Opening the window visits each row in turn, decodes it into the controls and makes the line from
// them. The test checks the lines, the end position of that walk and that the walk itself wrote
// nothing.
TEST_F(MapTz4WindowTest, FirstPaintListsEveryMapWithTheSummaryOfItsFields) {
    store({kRadioMacroMap, kAuxCommandMap, kRadioBeepMap, kZeros});
    ASSERT_NE(open(), nullptr);
    const QStringList shown = lines();
    // The list covers the whole table of 128 maps although only four texts were given; the rows
    // after them are listed as disabled.
    ASSERT_EQ(shown.size(), 128);
    EXPECT_EQ(shown[0], QStringLiteral("  1:R5    All Sc1\t-> Start/Continue Macro 3"));
    EXPECT_EQ(shown[1], QStringLiteral("  2:Aux _|\u00AF|_\t-> R 10 C3   Off"));
    EXPECT_EQ(shown[2], QStringLiteral("  3:R9    C2  Dwn\t-> Beep:Medium High"));
    EXPECT_EQ(shown[3], disabledLine(4));
    EXPECT_EQ(shown[127], disabledLine(128));
    // There is one bookmark for each line. With a filter the lines no longer match the rows by
    // number, so a click needs the bookmark to find its row.
    EXPECT_EQ(window()->listBookmarks().size(), 128);
    // The walk comes back to the first row and selects its line.
    EXPECT_EQ(window()->currentPosition(), 0);
    EXPECT_EQ(list1()->currentRow(), 0);
    EXPECT_EQ(stored()[0], kRadioMacroMap);
    EXPECT_TRUE(env.messages.shown().isEmpty()) << "every stored map is its own encoding";
}

// Goes through a macro, a command and a special action in turn, since each kind fills a different
// group of controls and the values of one must not disturb the next.
TEST_F(MapTz4WindowTest, ShowsTheMapOfTheClickedLine) {
    store({kRadioMacroMap, kAuxCommandMap, kRadioBeepMap});
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(button("Active")->isChecked());
    EXPECT_TRUE(button("Option4_0")->isChecked());
    EXPECT_EQ(box("txtRoom")->text(), QStringLiteral("5"));
    EXPECT_TRUE(button("Option3_1")->isChecked());
    EXPECT_EQ(combo("Combo5")->currentText(), QStringLiteral("Start/Continue"));
    EXPECT_EQ(combo("Combo7")->currentText(), QStringLiteral("3"));
    // All seven days are bits 0 to 6, and 1 + 2 + 4 + 8 + 16 + 32 + 64 = 127, stored as 7F.
    EXPECT_EQ(window()->dayMaskText(), QStringLiteral("127"));

    clickLine(1);
    EXPECT_EQ(window()->currentPosition(), 1);
    EXPECT_EQ(caption(), QStringLiteral("Map:2"));
    EXPECT_TRUE(button("Option4_1")->isChecked());
    EXPECT_EQ(combo("Combo12")->currentText(), QStringLiteral("Rising and Falling Edges"));
    // The auxiliary map leaves the radio boxes as the map before had them.
    EXPECT_EQ(box("txtRoom")->text(), QStringLiteral("5"));
    EXPECT_TRUE(button("Option1_3")->isChecked());
    EXPECT_TRUE(button("Option3_0")->isChecked());
    EXPECT_EQ(box("Text2")->text(), QStringLiteral("10"));
    EXPECT_EQ(combo("Combo4")->currentText(), QStringLiteral("3"));
    EXPECT_EQ(combo("Combo3")->currentText(), QStringLiteral("Off"));

    clickLine(2);
    EXPECT_TRUE(button("Option3_2")->isChecked());
    EXPECT_EQ(combo("Combo10")->currentText(), QStringLiteral("Beep"));
    // The captions of the two lists for a special action depend on the kind chosen, so they are
    // checked together with the values.
    EXPECT_EQ(control<QLabel>(QStringLiteral("Label11_1"))->text(), QStringLiteral("Length"));
    EXPECT_EQ(combo("Combo11")->currentText(), QStringLiteral("Medium"));
    EXPECT_EQ(control<QLabel>(QStringLiteral("Label13"))->text(), QStringLiteral("Pitch"));
    EXPECT_EQ(combo("Combo13")->currentText(), QStringLiteral("High"));
    EXPECT_TRUE(combo("Combo13")->isVisible());
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(MapTz4WindowTest, LeavingAnEditedMapAsksToSaveIt) {
    store({kRadioMacroMap, kZeros});
    ASSERT_NE(open(), nullptr);
    retype(box("txtRoom"), QStringLiteral("7"));
    // Answers are used up in order, one for each question, so exactly one is queued for the one
    // question expected.
    env.messages.answers = {MessageAnswer::No};
    clickLine(1);
    ASSERT_EQ(env.messages.shown().size(), 1);
    const MessageRequest& asked = env.messages.shown()[0];
    EXPECT_EQ(asked.text, QStringLiteral("Save changes?"));
    EXPECT_EQ(asked.title, QStringLiteral("Save?"));
    EXPECT_EQ(asked.buttons, MessageButtons::YesNo);
    EXPECT_EQ(asked.icon, MessageIcon::Question);
    EXPECT_EQ(stored()[0], kRadioMacroMap) << "No keeps the row";
    EXPECT_EQ(window()->currentPosition(), 1);

    // The row being left here was not edited and is its own encoding, so this click raises no
    // question and needs no answer.
    clickLine(0);
    EXPECT_EQ(box("txtRoom")->text(), QStringLiteral("5")) << "the edit was lost";
    retype(box("txtRoom"), QStringLiteral("7"));
    // Clears the first question from the log, so that the count below covers only the second
    // click.
    env.messages.clear();
    env.messages.answers = {MessageAnswer::Yes};
    clickLine(1);
    EXPECT_EQ(saveQuestions(), QStringList{"Save?"});
    // Only the room byte differs from the example map: digits 3 and 4 go from 05 to 07.
    EXPECT_EQ(stored()[0], QStringLiteral("01070300007FC200"));
    EXPECT_EQ(window()->currentPosition(), 1);
    EXPECT_EQ(list1()->currentRow(), 1) << "the list is built again, on the row moved to";
    EXPECT_EQ(list1()->count(), 128);
}

// A click on the line already selected does not change the current row, so a handler that waits
// only for a change of row would miss it. The window has to react to the click itself: it compares
// the controls with the row, asks, and then loads the row again.
TEST_F(MapTz4WindowTest, TheShownLineChosenAgainIsComparedAndShownAgain) {
    store({kRadioMacroMap, kZeros});
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(list1()->currentRow(), 0);
    retype(box("txtRoom"), QStringLiteral("7"));
    env.messages.answers = {MessageAnswer::No};
    clickLine(0);
    EXPECT_EQ(saveQuestions(), QStringList{"Save?"});
    EXPECT_EQ(box("txtRoom")->text(), QStringLiteral("5")) << "the row shown again";
    EXPECT_EQ(stored()[0], kRadioMacroMap);
}

// The comment is kept apart from the 16 digits of the map. Leaving the row writes a changed
// comment without a question, and the map text next to it stays untouched.
TEST_F(MapTz4WindowTest, ChangedCommentIsStoredWithoutAsking) {
    store({kRadioMacroMap});
    ASSERT_NE(open(), nullptr);
    retype(box("Comment"), QStringLiteral("Hall switch"));
    clickLine(3);
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(
        test::sqliteQuery(project.database(), QStringLiteral("SELECT Comment FROM TZ4Map ORDER BY rowid "
                                                             "LIMIT 1")),
        QStringLiteral("Hall switch"));
    EXPECT_EQ(stored()[0], kRadioMacroMap);
    // Row 3, counted from 0, must show its own comment and not the one just typed for row 0.
    EXPECT_EQ(
        box("Comment")->text(),
        test::sqliteQuery(project.database(),
                          QStringLiteral("SELECT Comment FROM TZ4Map ORDER BY rowid LIMIT 1 OFFSET 3")));
}

// A row is compared with the encoding of what its controls show. When the two differ, the row
// counts as edited even though nobody touched it.
TEST_F(MapTz4WindowTest, RowThatIsNotItsOwnEncodingAsksDuringTheWalk) {
    // Lower case, an extra character, digits that are not hex: each row is offered for saving in its
    // canonical form once, as the first paint walks over it; a text that is only too short reads as
    // padded with zeros and is left as it is.
    store({kRadioMacroMap, QStringLiteral("01050300007fc200"),
           QStringLiteral("0105030000"
                          "7FC2000"),
           QStringLiteral("0105"),
           QStringLiteral("01G5030000"
                          "7FC200")});
    // The three answers go, in row order, to the lower case text, the text of 17 characters and
    // the text with the G. Rows 0 and 3 use up none; an extra question anywhere would shift the
    // answers that follow.
    env.messages.answers = {MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Yes};
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(saveQuestions(), QStringList(3, QStringLiteral("Save?")));
    const QStringList rows = stored();
    EXPECT_EQ(rows[1], QStringLiteral("01050300007FC200"));
    EXPECT_EQ(rows[2], QStringLiteral("0105030000"
                                      "7FC2000"))
        << "No keeps the text";
    EXPECT_EQ(rows[3], QStringLiteral("0105"))
        << "read as padded, its own encoding: showing it writes nothing";
    // The pair G5 is not a hex number and reads as 00, so the room becomes 0 while the pairs
    // around it keep their values.
    EXPECT_EQ(rows[4], QStringLiteral("01000300007FC200"));
    // The third line reads like the first two although its text still has 17 characters, because
    // the extra digit plays no part in decoding. The short text becomes an enabled map with day
    // mask 0, which is listed as having no active days.
    EXPECT_EQ(lines().mid(1, 4),
              (QStringList{"  2:R5    All Sc1\t-> Start/Continue Macro 3",
                           "  3:R5    All Sc1\t-> Start/Continue Macro 3", "  4: Disabled (No active days)",
                           "  5:R0    All Sc1\t-> Start/Continue Macro 3"}));
    // A row last written by Save asks nothing.
    env.messages.clear();
    // Arriving at the odd row asks nothing, as row 0 is being left. Save then writes the row in
    // its canonical form, which is what lets it be left and shown again without a question.
    clickLine(2);
    ASSERT_EQ(saveQuestions().size(), 0);
    click("Command1");
    clickLine(0);
    clickLine(2);
    EXPECT_EQ(saveQuestions().size(), 0);
    EXPECT_EQ(stored()[2], QStringLiteral("01050300007FC200"));
}

// Enabled and active on some day are separate things: the first is in byte 0, the second in byte
// 5. Save accepts an enabled map without days but warns, and the list still calls it disabled.
TEST_F(MapTz4WindowTest, SaveWarnsOfAnEnabledMapWithoutActiveDays) {
    store({kRadioMacroMap, kZeros, kZeros});
    ASSERT_NE(open(), nullptr);
    clickLine(2);
    click("Active");
    click("Command1");
    EXPECT_EQ(env.messages.texts(), QStringList{kNoActiveDaysWarning});
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Selection warning"));
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Information);
    EXPECT_EQ(stored()[2], QStringLiteral("0100000000000000")) << "saved all the same";
    EXPECT_EQ(lines()[2], QStringLiteral("  3: Disabled (No active days)"));
    EXPECT_EQ(list1()->currentRow(), 2);

    env.messages.clear();
    // Command5 ticks all seven days at once, which should bring the day mask along with the boxes.
    click("Command5");
    for (int day = 0; day < 7; ++day)
        EXPECT_TRUE(button(QStringLiteral("Check1_%1").arg(day))->isChecked()) << day;
    EXPECT_EQ(window()->dayMaskText(), QStringLiteral("127"));
    click("Command1");
    EXPECT_TRUE(env.messages.shown().isEmpty());
    // With the days set, the only change from the text saved before is byte 5, now 7F.
    EXPECT_EQ(stored()[2], QStringLiteral("01000000007F0000"));
}

// Copy takes a whole map from one row, and Paste stores it in the row shown and displays it there
// without a separate Save.
TEST_F(MapTz4WindowTest, CopyAndPasteAWholeMap) {
    store({kRadioMacroMap, kZeros,
           QStringLiteral("0105030000"
                          "7FC2000")});
    // This answer is for the row of 17 characters, which raises its question during the first
    // walk.
    env.messages.answers = {MessageAnswer::No};
    ASSERT_NE(open(), nullptr);
    // Paste does nothing before a Copy.
    EXPECT_FALSE(button("cmdPaste")->isEnabled());
    // Called directly because a disabled button ignores clicks. The handler itself must also do
    // nothing while no map has been copied.
    window()->cmdPasteClick();
    EXPECT_EQ(stored()[0], kRadioMacroMap);

    click("cmdCut");
    EXPECT_TRUE(button("cmdPaste")->isEnabled());
    clickLine(1);
    click("cmdPaste");
    EXPECT_EQ(stored()[1], kRadioMacroMap);
    EXPECT_EQ(box("txtRoom")->text(), QStringLiteral("5"));
    EXPECT_TRUE(button("Active")->isChecked());

    // A text of 17 characters is not copied: the copy of map 1 stays.
    clickLine(2);
    // One more No is queued, since the row of 17 characters still differs from its encoding and
    // can raise the save question again.
    env.messages.answers = {MessageAnswer::No};
    click("cmdCut");
    clickLine(1);
    // Row 1 already holds the pasted map from the step above. Setting it back to zeros makes the
    // last check meaningful: only a Paste that still has the copy of map 1 can bring that text
    // back.
    store({kZeros, kZeros});
    click("cmdPaste");
    EXPECT_EQ(stored()[1], kRadioMacroMap);
}

// The room filter and Hide Inactive work together: a line is listed only when it passes both. The
// room is matched for maps with a radio source, so auxiliary maps appear under All alone.
TEST_F(MapTz4WindowTest, RoomFilterAndHideInactive) {
    // Room 5 by radio, an auxiliary map whose neighbour listens to room 5, room 0 by radio (disabled).
    store({kRadioMacroMap, kAuxCommandMap,
           QStringLiteral("2580000000"
                          "7F0A30"),
           kZeros});
    ASSERT_NE(open(), nullptr);
    choose("Combo9", QStringLiteral("5"));
    EXPECT_EQ(lines(), QStringList{"  1:R5    All Sc1\t-> Start/Continue Macro 3"});
    EXPECT_EQ(window()->listBookmarks().size(), 1);
    choose("Combo9", QStringLiteral("0"));
    // Of 128 maps, the radio map of room 5 and the two auxiliary maps drop out, which leaves 125.
    // Map 4 is therefore the first line.
    ASSERT_EQ(lines().size(), 125) << "the maps of room 0 (the auxiliary ones only under All)";
    EXPECT_EQ(lines()[0], disabledLine(4));
    // The maps left under room 0 are all disabled, so hiding the inactive ones empties the list.
    button("Check3")->click();
    EXPECT_TRUE(lines().isEmpty());
    choose("Combo9", QStringLiteral("All"));
    EXPECT_EQ(lines().size(), 3);
    EXPECT_EQ(lines()[2], QStringLiteral("  3:Aux  _|\u00AF \t-> R 10 C3   Off"));
    // A line click shows the row behind it.
    clickLine(2);
    EXPECT_EQ(window()->currentPosition(), 2);
    EXPECT_EQ(caption(), QStringLiteral("Map:3"));

    // Every map disabled: an empty list, and Save selects no line.
    store({kZeros, kZeros, kZeros});
    // Two clicks leave Hide Inactive switched on as before, but each change builds the list again,
    // which picks up the rows stored just above.
    button("Check3")->click();
    button("Check3")->click();
    EXPECT_TRUE(lines().isEmpty());
    click("Command1");
    EXPECT_EQ(list1()->currentRow(), -1);
}

// Checks which controls can be used for each choice. Clicks on the options are enough to change
// this; nothing is saved or loaded again in between.
TEST_F(MapTz4WindowTest, ControlsFollowTheSourceConditionAndAction) {
    store({kRadioMacroMap});
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(enabled("txtRoom"));
    EXPECT_FALSE(enabled("Combo12"));
    // The first click switches the map off and its radio boxes with it; the second one, after the
    // loop, switches it on again for the steps that follow.
    click("Active");
    for (const char* name : {"txtRoom", "Combo1", "Combo2", "Label1_0", "Label2", "Label3_1"})
        EXPECT_FALSE(enabled(name)) << name;
    click("Active");
    click("Option4_1");
    EXPECT_FALSE(enabled("txtRoom")) << "the radio boxes follow the source as well";
    EXPECT_TRUE(enabled("Combo12"));
    EXPECT_TRUE(enabled("Label12"));
    click("Option4_0");
    EXPECT_TRUE(enabled("Combo2"));
    EXPECT_FALSE(enabled("Combo12"));

    // The example map has no time condition, so the time boxes start disabled and become usable
    // once Option1_3 is chosen.
    for (const char* name : {"Text1_3", "Text1_1", "Option2_0", "Option2_1", "Label3_0", "Label1_2"})
        EXPECT_FALSE(enabled(name)) << name;
    click("Option1_3");
    for (const char* name :
         {"Frame3", "Text1_3", "Text1_1", "Option2_0", "Option2_1", "Label3_0", "Label3_2", "Label1_2"})
        EXPECT_TRUE(enabled(name)) << name;

    struct Case {
        const char* option;
        bool command;
        bool macro;
        bool special;
    };
    const char* commandSet[] = {"Text2", "Combo4", "Combo3", "Label1_3", "Label4", "Label3_4"};
    const char* macroSet[] = {"Combo5", "Check2", "Label5", "Label6", "Combo7"};
    const char* specialSet[] = {"Combo10", "Combo11", "Label11_0", "Label11_1", "Label13", "Combo13"};
    // Exactly one flag is set in each case, so each click is checked both for the group it enables
    // and for the two it disables.
    for (const Case& c : {Case{"Option3_0", true, false, false}, Case{"Option3_1", false, true, false},
                          Case{"Option3_2", false, false, true}}) {
        click(c.option);
        for (const char* name : commandSet)
            EXPECT_EQ(enabled(name), c.command) << c.option << " " << name;
        for (const char* name : macroSet)
            EXPECT_EQ(enabled(name), c.macro) << c.option << " " << name;
        for (const char* name : specialSet)
            EXPECT_EQ(enabled(name), c.special) << c.option << " " << name;
        for (const char* name : {"Combo6", "Label7", "Combo8"})
            EXPECT_FALSE(enabled(name)) << c.option << " " << name;
    }
    // The second macro list depends on two things, the macro action and Check2. In the loop above
    // Check2 was never ticked, so its controls stayed disabled even for Option3_1.
    click("Option3_1");
    click("Check2");
    for (const char* name : {"Combo6", "Label7", "Combo8"})
        EXPECT_TRUE(enabled(name)) << name;
    // Going back to a command disables the second macro even though Check2 was not clicked again.
    click("Option3_0");
    EXPECT_FALSE(enabled("Combo6"));
}

// Combo10 decides what Combo11 and Combo13 offer, how they are labelled and which entry is chosen
// at first. Each change of kind has to replace the entries of the kind before it.
TEST_F(MapTz4WindowTest, SpecialKindsFillTheirLists) {
    store({kRadioBeepMap});
    ASSERT_NE(open(), nullptr);
    struct Case {
        const char* kind;
        const char* optionCaption;
        QStringList options;
        const char* option;
        const char* targetCaption;
        int targets;
        const char* target;
    };
    // The first choice is not simply the first entry: Beep starts with Medium for both lists.
    // Holiday Mode has no second list, which the null captions stand for.
    const Case cases[] = {
        {"Holiday Mode", "Action", {"Stop", "Start"}, "Stop", nullptr, 0, nullptr},
        {"Beep", "Length", {"Short", "Medium", "Long", "V Long"}, "Medium", "Pitch", 4, "Medium"},
        {"Event Control", "Action", {"Enable", "Disable"}, "Enable", "Events in", 257, "All Events"},
        {"Macro Control", "Macro Step 1", {"Enable", "Disable"}, "Enable", "Macro", 64, "Macro 1"},
    };
    for (const Case& c : cases) {
        choose("Combo10", QString::fromLatin1(c.kind));
        EXPECT_EQ(control<QLabel>(QStringLiteral("Label11_1"))->text(), QString::fromLatin1(c.optionCaption));
        EXPECT_EQ(entries("Combo11"), c.options) << c.kind;
        EXPECT_EQ(combo("Combo11")->currentText(), QString::fromLatin1(c.option)) << c.kind;
        EXPECT_EQ(combo("Combo13")->isVisible(), c.targetCaption != nullptr) << c.kind;
        EXPECT_EQ(control(QStringLiteral("Label13"))->isVisible(), c.targetCaption != nullptr) << c.kind;
        // Without a second list its caption and entries have no defined content here, so only its
        // being hidden is checked.
        if (!c.targetCaption)
            continue;
        EXPECT_EQ(control<QLabel>(QStringLiteral("Label13"))->text(), QString::fromLatin1(c.targetCaption));
        EXPECT_EQ(combo("Combo13")->count(), c.targets) << c.kind;
        EXPECT_EQ(combo("Combo13")->currentText(), QString::fromLatin1(c.target)) << c.kind;
    }
    // The fifth macro disabled: bytes 6 and 7 are 7 and 5.
    choose("Combo13", QStringLiteral("Macro 5"));
    choose("Combo11", QStringLiteral("Disable"));
    click("Command1");
    // The text from character 12 on is bytes 6 and 7. Here macro 5 is stored as 05, its own
    // number, unlike the macro action, which stores macro 3 as 2.
    EXPECT_EQ(stored()[0].mid(12), QStringLiteral("0705"));
    EXPECT_EQ(lines()[0], QStringLiteral("  1:R9    C2  Dwn\t-> Disable Macro 5 Step 1"));
}

TEST_F(MapTz4WindowTest, BoxesCorrectWhatIsTyped) {
    // A stored minute of 63 shows as its last digit (and the row is then offered for saving).
    store(
        {QStringLiteral("0105037F00"
                        "7FC200")});
    // Answers the question that the changed minute raises on opening: 7F has 63 in its low six
    // bits, the box keeps 3, and the encoding no longer matches the row.
    env.messages.answers = {MessageAnswer::No};
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(box("Text1_1")->text(), QStringLiteral("3"));
    EXPECT_EQ(saveQuestions().size(), 1);

    // The time boxes and the box for the command room are disabled for the example map, so both
    // options are chosen before typing into them.
    click("Option1_3");
    click("Option3_0");
    struct Case {
        const char* box;
        const char* typed;
        const char* settled;
    };
    // A number above the limit of its box loses its first digit: 24 becomes 4 and 256 becomes 56.
    // A letter is dropped, and a box left with nothing shows 0. The cases run in order and the
    // last value for each box is what gets saved below, so their order matters.
    for (const Case& c :
         {Case{"Text1_3", "24", "4"}, Case{"Text1_1", "75", "5"}, Case{"txtRoom", "256", "56"},
          Case{"Text2", "300", "00"}, Case{"Text1_3", "7a", "7"}, Case{"Text1_1", "x", "0"},
          Case{"Text2", "2.5", "2.5"}}) {
        retype(box(c.box), QString::fromLatin1(c.typed));
        EXPECT_EQ(box(c.box)->text(), QString::fromLatin1(c.settled)) << c.box << " " << c.typed;
        // The cursor must end up behind the corrected text, or the next key typed would land in
        // the middle of the number.
        EXPECT_EQ(box(c.box)->cursorPosition(), box(c.box)->text().size()) << c.box << " " << c.typed;
    }
    // A minus sign is dropped.
    retype(box("txtRoom"), QStringLiteral("12"));
    // The cursor goes to the front first, the one place where a minus sign would make a negative
    // number.
    QTest::keyClick(box("txtRoom"), Qt::Key_Home);
    QTest::keyClick(box("txtRoom"), Qt::Key_Minus);
    EXPECT_EQ(box("txtRoom")->text(), QStringLiteral("12"));

    // The day boxes and the day mask stay in step.
    for (int day = 1; day < 7; ++day)
        click(QStringLiteral("Check1_%1").arg(day));
    // Clearing days 1 to 6 leaves only bit 0. Ticking day 6 again adds 64, hence 65 below.
    EXPECT_EQ(window()->dayMaskText(), QStringLiteral("1"));
    click("Check1_6");
    EXPECT_EQ(window()->dayMaskText(), QStringLiteral("65"));
    // Room 12, all channels, Scene 1; later than 7:00 on Sunday and Saturday; command to room 2 (2.5 to
    // the even neighbour), all channels, Scene 1.
    click("Command1");
    // After byte 0 comes 0C for room 12 and 03 for all channels with Scene 1. C0 has minute 0 in
    // its low six bits, 07 is the hour and 41 is the day mask 65. The action is room 02 and again
    // 03. The box still shows 2.5; it becomes 2 only when the map is encoded.
    EXPECT_EQ(stored()[0], QStringLiteral("050C03C007410203"));
}

TEST_F(MapTz4WindowTest, UploadFromTheWindow) {
    const QStringList texts{kRadioMacroMap, kAuxCommandMap, kRadioBeepMap};
    store(texts);
    ASSERT_NE(open(), nullptr);
    clickLine(2);
    bool disabledMeanwhile = false;
    // The handler only watches the traffic. Returning no value leaves the command to be answered
    // as usual, so the transfer goes on while the flag records whether the window was locked at
    // that moment.
    sim.addCommandHandler([this, &disabledMeanwhile](const QString& line) -> std::optional<QString> {
        if (line == QLatin1String("eadd  75"))
            disabledMeanwhile = !window()->isEnabled();
        return std::nullopt;
    });
    click("Command3");
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(window()->isEnabled());
    // The count suits the whole table rather than the three filled maps: 128 maps of 8 bytes are
    // 1024 bytes, which makes 16 blocks of 64.
    EXPECT_EQ(memory.blockWrites(), 16);
    // Three maps of 8 bytes are 24 bytes, in the same order as the rows.
    EXPECT_EQ(clockBytes(clock_memory::kMapStart, 24),
              QByteArray::fromHex((kRadioMacroMap + kAuxCommandMap + kRadioBeepMap).toLatin1()));
    EXPECT_EQ(list1()->currentRow(), 2) << "the remembered line";
    EXPECT_EQ(window()->currentPosition(), 2);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

// An Upload while the window shows changes to the map not saved asks first, also when leaving the map
// was answered No before: Cancel sends nothing, No sends the stored maps and says so, Yes saves the map
// and sends it.
TEST_F(MapTz4WindowTest, AnUploadWithUnsavedChangesAsksWhetherToSaveThemFirst) {
    store({kRadioMacroMap, kAuxCommandMap});
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(test::clippedTexts(window()), QStringList());
    clickLine(0);
    const QString question =
        QStringLiteral("Map 1 has changes that are not saved.  Save them before the upload?");
    retype(box("txtRoom"), QStringLiteral("6"));
    // Leaving the map answered No, then back: the change is still shown, and still not saved.
    env.messages.answers = {MessageAnswer::No};
    clickLine(1);
    clickLine(0);
    // Coming back loads the row from the table, so the room is typed again to have an unsaved
    // change on screen.
    retype(box("txtRoom"), QStringLiteral("6"));
    // Cancel must stop the upload before a block is written and leave the change in the box, which
    // is why the next click asks the same question again.
    EXPECT_EQ(env.messages.textsOf([&] { click("Command3"); }, {MessageAnswer::Cancel}),
              QStringList{question});
    EXPECT_EQ(memory.blockWrites(), 0);

    // Two messages are expected here: the question, and after No a notice that the change shown
    // was not part of what the clock received.
    EXPECT_EQ(env.messages.textsOf([&] { click("Command3"); }, {MessageAnswer::No}),
              (QStringList{question,
                           "The time clock was sent the input maps as stored, not the changes shown "
                           "to map 1, which are not saved."}));
    EXPECT_EQ(clockBytes(clock_memory::kMapStart, 16),
              QByteArray::fromHex((kRadioMacroMap + kAuxCommandMap).toLatin1()));
    EXPECT_EQ(stored()[0], kRadioMacroMap);
    EXPECT_EQ(box("txtRoom")->text(), QStringLiteral("5")) << "shown as stored again after the upload";

    clickLine(0);
    retype(box("txtRoom"), QStringLiteral("6"));
    EXPECT_EQ(env.messages.textsOf([&] { click("Command3"); }, {MessageAnswer::Yes}), QStringList{question});
    EXPECT_NE(stored()[0], kRadioMacroMap);
    // Characters 2 and 3 are byte 1, the room. The next check compares the clock with the stored
    // text, so the save has to come before the bytes are sent.
    EXPECT_EQ(stored()[0].mid(2, 2), QStringLiteral("06"));
    EXPECT_EQ(clockBytes(clock_memory::kMapStart, 8), QByteArray::fromHex(stored()[0].toLatin1()));
}

TEST_F(MapTz4WindowTest, DownloadAsksFirstAndReplacesTheMaps) {
    store({kRadioMacroMap, kAuxCommandMap, kRadioBeepMap});
    // Map index 1, counted from 0, is the second map, and the only one the clock has filled in for
    // this test.
    memory.setBytes(0, clock_memory::mapAddress(1), QByteArray::fromHex(kRadioBeepMap.toLatin1()));
    ASSERT_NE(open(), nullptr);
    clickLine(2);
    retype(box("Comment"), QStringLiteral("kept"));
    env.messages.answers = {MessageAnswer::No};
    click("cmdDownload");
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text, kOverwriteMapsText);
    EXPECT_EQ(env.messages.shown()[0].title, QStringLiteral("Overwrite!"));
    EXPECT_EQ(env.messages.shown()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Question);
    // The question comes before any traffic: after No the clock has not received a single command.
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_EQ(stored()[0], kRadioMacroMap);

    // The edited map is dropped without a question; its comment is kept.
    retype(box("txtRoom"), QStringLiteral("12"));
    env.messages.clear();
    env.messages.answers = {MessageAnswer::Yes};
    click("cmdDownload");
    EXPECT_EQ(env.messages.texts(), QStringList{kOverwriteMapsText});
    // A download replaces the whole table, including rows the clock has nothing for. The comments
    // are not part of the clock's data and stay with their rows.
    QStringList expected(128, kDisabledMapText);
    expected[1] = kRadioBeepMap;
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(test::sqliteQuery(project.database(),
                                QStringLiteral("SELECT Comment FROM TZ4Map ORDER BY rowid LIMIT 1 OFFSET 2")),
              QStringLiteral("kept"));
    EXPECT_EQ(lines()[0], disabledLine(1));
    EXPECT_EQ(lines()[1], QStringLiteral("  2:R9    C2  Dwn\t-> Beep:Medium High"));
    EXPECT_EQ(list1()->currentRow(), 0) << "the first line";
    EXPECT_EQ(window()->currentPosition(), 0);

    // The question is back once the download is over.
    click("Active");
    env.messages.clear();
    env.messages.answers = {MessageAnswer::No};
    clickLine(1);
    EXPECT_EQ(saveQuestions().size(), 1);
}

// Both transfers check for the clock first. The download does not even ask about overwriting,
// since the two messages are the same refusal.
TEST_F(MapTz4WindowTest, TransfersWithoutAClockSendNothing) {
    gTimeClockPresent = false;
    store({kRadioMacroMap});
    ASSERT_NE(open(), nullptr);
    click("Command3");
    click("cmdDownload");
    EXPECT_EQ(env.messages.texts(), QStringList(2, QStringLiteral("TZ4 not detected.")));
    EXPECT_TRUE(sim.received().isEmpty());
}

TEST_F(MapTz4WindowTest, ClosingOffersTheEditedMapOnce) {
    store({kRadioMacroMap});
    ASSERT_NE(open(), nullptr);
    retype(box("txtRoom"), QStringLiteral("6"));
    retype(box("Comment"), QStringLiteral("Closing"));
    env.messages.answers = {MessageAnswer::No};
    // Quitting asks the loaded windows for their edits first, then closes them.
    submitAllPendingEdits();
    EXPECT_TRUE(WindowRegistry::unload(window()));
    EXPECT_EQ(saveQuestions().size(), 1);
    EXPECT_EQ(stored()[0], kRadioMacroMap);
    // No refers to the map alone; the changed comment is still written on closing.
    EXPECT_EQ(
        test::sqliteQuery(project.database(), QStringLiteral("SELECT Comment FROM TZ4Map ORDER BY rowid "
                                                             "LIMIT 1")),
        QStringLiteral("Closing"));
}
