/*
 * Drives the audio setup window and its add-button window as a user would, then checks both what
 * the widgets show and what the project database holds. The fixture seeds key map records before a
 * window exists, and a test then opens the window, clicks or types, and reads the list, boxes and
 * table rows back. Zone and source together decide which records the list shows, so tests set
 * those before they touch a list row. Messages raised on the way are recorded and compared as
 * well.
 */
#include "kvhh_audio_window.h"
#include "common/message_box.h"
#include "common/project_database.h"
#include "common/window_registry.h"
#include "kvhh_add_button_window.h"
#include "remote_project_test.h"
#include "remote_window_support.h"
#include "support/clipped_text.h"
#include "support/stub_windows.h"
#include "support/user_gestures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace kestal::test {
namespace {

// Shared ground for the window tests. Call open() before the lookup helpers, because they search
// under window, which is null until then. SQL that should affect the first display has to run
// before open().
class AudioWindowTest : public RemoteProjectTest {
  protected:
    // Seeds six rows, and tests rely on their order: rowid 1 is 'Vol up' and rowid 6 is 'Skip'.
    // ZoneID counts from 0, so 0 is shown as Zone 1. Source -1 marks a withdrawn button. Id 5 lies
    // outside the id box's range on purpose, and 'Zone 2 top' sits at its upper end, 127.
    void SetUp() override {
        RemoteProjectTest::SetUp();
        sql(QStringLiteral(
            "INSERT INTO KVHH_Audio_KeyMap (ZoneID, Source, keyMap, keyName, Comment) VALUES "
            "(0, 0, 73, 'Vol up', ' '), (0, 1, 80, 'Select', ' '), (0, 0, 5, 'One digit', ' '), "
            "(1, 0, 127, 'Zone 2 top', ' '), (0, -1, 74, 'Withdrawn', ' '), (0, 0, 81, 'Skip', ' ');"));
    }
    // Windows are unloaded first, while everything the base fixture set up is still in place.
    void TearDown() override {
        unloadAllWindows();
        RemoteProjectTest::TearDown();
    }
    // Fetches the window from the registry and looks its list up again, so a test that closed the
    // window can call this a second time and get pointers that match.
    KvhhAudioWindow* open() {
        window = WindowRegistry::instance<KvhhAudioWindow>();
        window->show();
        list = control<QListWidget>(window, QStringLiteral("List1"));
        return window;
    }
    void chooseSource(int source) { click(window, QStringLiteral("Option1_%1").arg(source)); }
    QString caption() const {
        return control<QLabel>(control<QWidget>(window, QStringLiteral("Data1")), QStringLiteral("Caption"))
            ->text();
    }
    // Caption and Next are looked up inside Data1, the control that steps through the zones, and
    // not directly under the window.
    void nextZone() { click(control<QWidget>(window, QStringLiteral("Data1")), QStringLiteral("Next")); }
    QLineEdit* box(const QString& name) const { return control<QLineEdit>(window, name); }
    QCheckBox* option(int bit) const {
        return control<QCheckBox>(window, QStringLiteral("Check1_%1").arg(bit));
    }
    QComboBox* idBox() const { return control<QComboBox>(window, QStringLiteral("Combo1")); }
    // Gives one string per record with the columns joined by '|', for example "0|0|73|Vol up| ",
    // ordered by rowid so that an index names a fixed record. Callers use value(n), which yields
    // an empty string for a missing row, so the comparison fails instead of reading out of range.
    QStringList keyRows() const {
        return rows(QStringLiteral("SELECT * FROM KVHH_Audio_KeyMap ORDER BY rowid"));
    }

    // Null until open(). A test that deletes the window itself must reset this, or the fixture
    // keeps a dangling pointer.
    KvhhAudioWindow* window = nullptr;
    QListWidget* list = nullptr;
};

TEST_F(AudioWindowTest, OpensOnZoneOneWithNoSourceChosen) {
    open();
    EXPECT_EQ(window->objectName(), "frmKVHHAudio");
    EXPECT_EQ(window->windowTitle(), "Audio Setup");
    EXPECT_EQ(caption(), "Zone 1");
    EXPECT_EQ(box(QStringLiteral("Text1"))->text(), "Zone 1");
    EXPECT_EQ(box(QStringLiteral("txtSource_8"))->text(), "Source 8");
    // No source chosen: the zone's withdrawn buttons.
    EXPECT_EQ(window->chosenSource(), -1);
    // The id is padded to four characters after the star, so 74 is followed by two blanks before
    // the colon and 127 by one.
    EXPECT_EQ(listLines(list), QStringList{"*74  : Withdrawn"});
    // Option 9 is disabled on Zone 1 but enabled once Zone 2 is shown.
    EXPECT_FALSE(option(9)->isEnabled());
    const QStringList ids = [this] {
        QStringList entries;
        for (int i = 0; i < idBox()->count(); ++i)
            entries.append(idBox()->itemText(i));
        return entries;
    }();
    // Ids 73 to 127 make 55 entries, so an entry's index is its id less 73: index 7 is id 80.
    // Entries without a known name keep the blank after the number, as in "83 ".
    ASSERT_EQ(ids.size(), 55);
    EXPECT_EQ(ids.mid(0, 11),
              (QStringList{"73 Vol+", "74 Mute", "75 Vol-", "76 Power", "77 Up", "78 Down", "79 Skip Back",
                           "80 SEL", "81 Skip Forward", "82 Play/Pause", "83 "}));
    EXPECT_EQ(ids.last(), "127 ");
    for (const char* hidden : {"Text2", "Text5", "Text6", "Text7", "Data2"})
        EXPECT_FALSE(control<QWidget>(window, QString::fromLatin1(hidden))->isVisible()) << hidden;
    EXPECT_EQ(clippedTexts(window), QStringList());
    {
        // The larger font has to be in force before the windows are built, so both are constructed
        // inside this scope. The second setup window is created directly, beside the registry's
        // one, and therefore has to be deleted here.
        const ScopedFontSize larger(12);
        auto* grown = new KvhhAudioWindow;
        grown->show();
        EXPECT_EQ(clippedTexts(grown), QStringList());
        delete grown;
        KvhhAddButtonWindow add;
        add.show();
        EXPECT_EQ(clippedTexts(&add), QStringList());
    }
}

TEST_F(AudioWindowTest, TheListShowsTheButtonsOfTheZoneAndSourceShown) {
    open();
    chooseSource(0);
    EXPECT_EQ(listLines(list), (QStringList{"*73  : Vol up", "*5   : One digit", "*81  : Skip"}));
    // The first entry is selected and its record shown.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(box(QStringLiteral("Text4"))->text(), "Vol up");
    EXPECT_EQ(idBox()->currentText(), "73 Vol+");
    list->setCurrentRow(2);
    EXPECT_EQ(box(QStringLiteral("Text4"))->text(), "Skip");
    EXPECT_EQ(idBox()->currentText(), "81 Skip Forward");
    // An id outside 73 to 127 leaves the id box as it was.
    list->setCurrentRow(1);
    EXPECT_EQ(box(QStringLiteral("Text4"))->text(), "One digit");
    EXPECT_EQ(idBox()->currentText(), "81 Skip Forward");

    chooseSource(1);
    EXPECT_EQ(listLines(list), QStringList{"*80  : Select"});
    // Source 0 is chosen before the zone changes, and the choice survives the step: Zone 2 lists
    // its own source 0 button without another click.
    chooseSource(0);
    nextZone();
    EXPECT_EQ(caption(), "Zone 2");
    EXPECT_TRUE(option(9)->isEnabled());
    EXPECT_EQ(listLines(list), QStringList{"*127 : Zone 2 top"});

    // A renamed zone shows at once under the same caption.
    box(QStringLiteral("Text1"))->setText(QStringLiteral("Patio"));
    // setText() does not emit textEdited, which Qt sends only for user edits, so the test emits it
    // by hand.
    emit box(QStringLiteral("Text1"))->textEdited(QStringLiteral("Patio"));
    EXPECT_EQ(caption(), "Zone 2");
    EXPECT_EQ(listLines(list), QStringList{"*127 : Zone 2 top"});
}

TEST_F(AudioWindowTest, ZoneStatusAndTheOptionBoxesFollowEachOther) {
    // 1537 is 1024 + 512 + 1, which ticks boxes 10, 9 and 0. 70000 exceeds 65535, the largest
    // 16-bit value. Row 2 is left Null for the middle case.
    sql(
        QStringLiteral("UPDATE KVHH_Audio SET ZoneStatus = 1537 WHERE rowid = 1;"
                       "UPDATE KVHH_Audio SET ZoneStatus = 70000 WHERE rowid = 3;"));
    open();
    for (int bit = 0; bit < KvhhAudioWindow::kOptionBoxes; ++bit)
        EXPECT_EQ(option(bit)->isChecked(), bit == 0 || bit == 9 || bit == 10) << bit;

    nextZone();  // status Null: nothing ticked
    for (int bit = 0; bit < KvhhAudioWindow::kOptionBoxes; ++bit)
        EXPECT_FALSE(option(bit)->isChecked()) << bit;
    click(window, QStringLiteral("Check1_3"));
    // Text2 is hidden but still carries the status as a decimal number. Box 3 gives 8; adding box
    // 9 (512) and box 0 (1) gives 521.
    EXPECT_EQ(box(QStringLiteral("Text2"))->text(), "8");
    click(window, QStringLiteral("Check1_9"));
    click(window, QStringLiteral("Check1_0"));
    EXPECT_EQ(box(QStringLiteral("Text2"))->text(), "521");
    click(window, QStringLiteral("Check1_9"));

    nextZone();  // beyond 16 bits: shown empty
    for (int bit = 0; bit < KvhhAudioWindow::kOptionBoxes; ++bit)
        EXPECT_FALSE(option(bit)->isChecked()) << bit;
    // Unticking box 9 took 512 from 521, so 9 is stored for Zone 2. Merely showing Zone 3 with no
    // boxes ticked must not overwrite its 70000.
    EXPECT_EQ(rows(QStringLiteral("SELECT ZoneStatus FROM KVHH_Audio ORDER BY rowid LIMIT 3")),
              (QStringList{"1537", "9", "70000"}));
}

// An emptied source name is stored as one blank; the box keeps what is typed, so a name typed into the
// emptied box is stored as typed.
TEST_F(AudioWindowTest, AnEmptiedSourceNameBecomesABlank) {
    open();
    QLineEdit* source = box(QStringLiteral("txtSource_2"));
    source->selectAll();
    // A real key press is used so that the box goes through its user-edit path, which setText()
    // would bypass.
    QTest::keyClick(source, Qt::Key_Delete);
    EXPECT_EQ(source->text(), QString());
    window->close();
    // The brackets make a single blank visible: "[ ]" differs from "[]", the result for an empty
    // name.
    EXPECT_EQ(rows(QStringLiteral("SELECT '[' || Source2Name || ']' FROM KVHH_Audio WHERE rowid = 1")),
              QStringList{"[ ]"});

    open();
    source = box(QStringLiteral("txtSource_3"));
    test::retypeBox(source, QString());
    QTest::keyClicks(source, QStringLiteral("Radio"));
    window->close();
    EXPECT_EQ(rows(QStringLiteral("SELECT '[' || Source3Name || ']' FROM KVHH_Audio WHERE rowid = 1")),
              QStringList{"[Radio]"});
}

TEST_F(AudioWindowTest, EditingTheSelectedButtonWritesItsIdAndName) {
    open();
    chooseSource(0);
    idBox()->setCurrentIndex(7);
    // setCurrentIndex() does not emit activated, the signal for a user's choice, so it is sent
    // separately. Index 7 is id 80.
    emit idBox()->activated(7);
    box(QStringLiteral("Text4"))->setText(QStringLiteral("Select it"));
    window->command1Click();
    EXPECT_EQ(listLines(list), (QStringList{"*80  : Select it", "*5   : One digit", "*81  : Skip"}));
    EXPECT_EQ(keyRows().value(0), "0|0|80|Select it| ");

    // A typed id chooses its entry; anything else is no id (72).
    list->setCurrentRow(2);
    for (const auto& [typed, stored] :
         {std::pair{"75", "75"}, {"82 Play/Pause", "82"}, {"999", "72"}, {"x", "72"}}) {
        idBox()->lineEdit()->setText(QString::fromLatin1(typed));
        emit idBox()->lineEdit()->textEdited(QString::fromLatin1(typed));
        window->command1Click();
        // Selects 'Skip' again so that the next pass edits the same record, whatever row the
        // update left current. That record is the sixth seeded row, hence value(5) below.
        list->setCurrentRow(2);
        EXPECT_EQ(keyRows().value(5), QStringLiteral("0|0|%1|Skip| ").arg(QString::fromLatin1(stored)))
            << typed;
    }
    // Id 72 clears the id box.
    EXPECT_EQ(idBox()->currentIndex(), -1);
    EXPECT_EQ(list->item(2)->text(), "*72  : Skip");
}

TEST_F(AudioWindowTest, DeleteAsksThenTakesTheRecordAway) {
    open();
    chooseSource(0);
    list->setCurrentRow(1);
    // Only one answer is queued, so the first click is cancelled and all six rows stay. The later
    // clicks find no queued answer and the deletion goes ahead.
    messages.answers = {MessageAnswer::Cancel};
    click(window, QStringLiteral("cmdDelete"));
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown()[0].text, "Delete current record.  Are you sure?");
    EXPECT_EQ(messages.shown()[0].title, "Delete Confirm");
    EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(keyRows().size(), 6);

    // The entry that moves into the deleted one's place is selected.
    click(window, QStringLiteral("cmdDelete"));
    EXPECT_EQ(listLines(list), (QStringList{"*73  : Vol up", "*81  : Skip"}));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(box(QStringLiteral("Text4"))->text(), "Skip");
    EXPECT_FALSE(keyRows().join(QLatin1Char(',')).contains("One digit"));
    // Deleting the list's last entry selects the first.
    click(window, QStringLiteral("cmdDelete"));
    EXPECT_EQ(listLines(list), QStringList{"*73  : Vol up"});
    EXPECT_EQ(list->currentRow(), 0);
    // Six seeded rows less two deletions; the cancelled attempt took nothing.
    EXPECT_EQ(keyRows().size(), 4);
}

TEST_F(AudioWindowTest, TheLastRecordIsKeptWithdrawn) {
    // Leaves a single record in the whole table, not just in this zone and source. Deleting it
    // then changes its Source from 0 to -1 and keeps the row, so the table never becomes empty.
    sql(QStringLiteral("DELETE FROM KVHH_Audio_KeyMap WHERE rowid > 1;"));
    open();
    chooseSource(0);
    ASSERT_EQ(listLines(list), QStringList{"*73  : Vol up"});
    click(window, QStringLiteral("cmdDelete"));
    EXPECT_TRUE(listLines(list).isEmpty());
    EXPECT_EQ(keyRows(), QStringList{"0|-1|73|Vol up| "});
    // Empty list: Delete does nothing.
    click(window, QStringLiteral("cmdDelete"));
    // The count is still one, from the first deletion: with an empty list not even the
    // confirmation appears.
    EXPECT_EQ(messages.shown().size(), 1);
}

TEST_F(AudioWindowTest, AddStoresAButtonUnderTheZoneAndSourceShown) {
    open();
    click(window, QStringLiteral("cmdAdd"));
    auto* add = WindowRegistry::loaded<KvhhAddButtonWindow>();
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isVisible());
    EXPECT_EQ(add->windowTitle(), "Add Virtual Button");
    EXPECT_EQ(clippedTexts(add), QStringList());
    auto* addId = control<QComboBox>(add, QStringLiteral("Combo1"));
    auto* addName = control<QLineEdit>(add, QStringLiteral("Text4"));
    EXPECT_EQ(addId->count(), 55);
    EXPECT_EQ(addId->currentIndex(), -1);
    EXPECT_EQ(addName->text(), "New Button");

    // Without a source.
    click(add, QStringLiteral("Command1"));
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown()[0].text, "Please select a source");
    EXPECT_EQ(messages.shown()[0].title, "Trouble");
    EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Critical);
    EXPECT_EQ(keyRows().size(), 6);

    // The add window stays open while zone and source change behind it. The record must land under
    // the values current at the click: ZoneID 1 for Zone 2, and source 2.
    nextZone();
    chooseSource(2);
    click(add, QStringLiteral("Command1"));
    // With nothing chosen the index is -1, and the stored id is 72, one below the first real id.
    EXPECT_EQ(keyRows().value(6), "1|2|72|New Button| ");
    EXPECT_EQ(listLines(list), QStringList{"*72  : New Button"});
    EXPECT_EQ(idBox()->currentIndex(), -1);

    addId->setCurrentIndex(1);
    addName->setText(QStringLiteral("Mute"));
    click(add, QStringLiteral("Command1"));
    EXPECT_EQ(keyRows().value(7), "1|2|74|Mute| ");
    EXPECT_EQ(listLines(list), (QStringList{"*72  : New Button", "*74  : Mute"}));

    // Quit hides the window and keeps its choices.
    click(add, QStringLiteral("Command2"));
    EXPECT_FALSE(add->isVisible());
    click(window, QStringLiteral("cmdAdd"));
    EXPECT_EQ(addName->text(), "Mute");
    EXPECT_EQ(addId->currentIndex(), 1);

    // A project that takes no more records.
    makeUnwritable(gDatabasePath);
    click(add, QStringLiteral("Command1"));
    // Recorded messages accumulate over the test, so the earlier "Please select a source" is still
    // at index 0 and this one is at index 1.
    ASSERT_EQ(messages.shown().size(), 2);
    EXPECT_EQ(messages.shown()[1].text, "Problem adding record.");
    EXPECT_EQ(messages.shown()[1].title, "Trouble");
    EXPECT_EQ(messages.shown()[1].icon, MessageIcon::Critical);
}

TEST_F(AudioWindowTest, EntriesPastTheBookmarksFallBackToTheFirst) {
    QString script =
        QStringLiteral("INSERT INTO KVHH_Audio_KeyMap (ZoneID, Source, keyMap, keyName) VALUES ");
    // Builds one INSERT with 260 value groups; the first gets no leading comma. Names follow the
    // row number, so row 255 must show "B255".
    for (int i = 0; i < 260; ++i)
        script += QStringLiteral("%1(0, 3, 90, 'B%2')").arg(i ? "," : "").arg(i);
    sql(script + QLatin1Char(';'));
    open();
    chooseSource(3);
    ASSERT_EQ(list->count(), 260);
    list->setCurrentRow(255);
    EXPECT_EQ(box(QStringLiteral("Text4"))->text(), "B255");
    // Row 255 can still be selected, while 257 is past the limit and sends the selection back to
    // row 0.
    list->setCurrentRow(257);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(box(QStringLiteral("Text4"))->text(), "B0");
}

TEST_F(AudioWindowTest, ARefreshAskedForDuringOneIsDroppedAndClosingMidRefreshIsSafe) {
    open();
    chooseSource(0);
    // A zero-delay timer fires once events are processed, so the second command1Click() runs while
    // the first is still in progress. The list must come out complete, with no entry doubled or
    // lost.
    QTimer::singleShot(0, window, [this] { window->command1Click(); });
    window->command1Click();
    EXPECT_EQ(listLines(list), (QStringList{"*73  : Vol up", "*5   : One digit", "*81  : Skip"}));

    QPointer<KvhhAudioWindow> gone(window);
    // Here the window is deleted from within its own command1Click(). The QPointer turns null when
    // that happens, and checking it right after the call proves that the deletion took place
    // during the call and not later.
    QTimer::singleShot(0, [this] { delete window; });
    window->command1Click();
    EXPECT_TRUE(gone.isNull());
    window = nullptr;
}

}  // namespace
}  // namespace kestal::test
