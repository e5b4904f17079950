/*
 * Tests the Add Rooms window as opened from the room editor, against rows in a project file.
 * openAddRooms() lays down rooms 4, 5 and 7 and opens both windows. The helpers then type, click
 * and add, and the tests read results back from the table, the editor's list, the room-present
 * table and the messages shown. roomRows() leaves the three starting rooms out, so it returns the
 * added ones alone, in the order they were added. The window must be loaded before field() or a
 * helper built on it is called.
 */
#include "add_rooms_window.h"
#include "../database/database_test_support.h"
#include "channel_window_fixture.h"
#include "common/window_registry.h"
#include "database/room_map.h"
#include "support/clipped_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace kestal;

namespace {

const QString kInUse = QStringLiteral("Room Number in use!");
const QString kRange = QStringLiteral("Room number must be between 0 and  1000");

class AddRoomsWindowTest : public test::ChannelWindowFixture {
  protected:
    // Rooms 4, 5 and 7, the editor open, and Add Rooms shown from it.
    rooms::AddRoomsWindow* openAddRooms() {
        // 6 is the first gap above room 4, with a used number right behind it.
        setRooms(QStringLiteral("RoomNumber, RoomName"),
                 {QStringLiteral("4, 'Hall'"), QStringLiteral("5, 'Stairs'"), QStringLiteral("7, 'Porch'")});
        open();
        click(QStringLiteral("Command10"));
        rooms::AddRoomsWindow* window = WindowRegistry::loaded<rooms::AddRoomsWindow>();
        clearLines();
        return window;
    }
    template <class W>
    W* field(const QString& name) const {
        // control() searches the editor; these boxes and buttons belong to the other window.
        return WindowRegistry::loaded<rooms::AddRoomsWindow>()->findChild<W*>(name);
    }
    QLineEdit* number() const { return field<QLineEdit>(QStringLiteral("txtNumber")); }
    QLineEdit* name() const { return field<QLineEdit>(QStringLiteral("txtName")); }
    void add() { QTest::mouseClick(field<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton); }
    void typeNumber(const QString& text) {
        // Selecting first makes the keys replace the old number instead of adding to it.
        number()->selectAll();
        QTest::keyClicks(number(), text);
    }
    void chooseNumbering(int option) {
        QTest::mouseClick(field<QRadioButton>(QStringLiteral("Option1_%1").arg(option)), Qt::LeftButton);
    }
    QStringList roomRows() const {
        return rows(
            QStringLiteral("SELECT RoomNumber, RoomName, RoomType, PowerUp FROM Rooms WHERE RoomNumber "
                           "NOT IN (4, 5, 7) ORDER BY rowid"));
    }
    QStringList listEntries() const {
        QStringList texts;
        auto* list = control<QListWidget>(QStringLiteral("List1"));
        for (int i = 0; i < list->count(); ++i)
            texts.append(list->item(i)->text());
        return texts;
    }
};

TEST_F(AddRoomsWindowTest, LoadingOffersTheFirstFreeNumber) {
    rooms::AddRoomsWindow* window = openAddRooms();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->objectName(), QStringLiteral("frmAddRooms"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Add Rooms"));
    // The number offered on loading starts with a blank; one reached by adding, such as the "7" of
    // the next test, does not. The blank matters once the number is appended to a name.
    EXPECT_EQ(number()->text(), QStringLiteral(" 6"));
    EXPECT_EQ(name()->text(), QStringLiteral("New Room"));
    EXPECT_TRUE(field<QRadioButton>(QStringLiteral("Option1_0"))->isChecked());
    EXPECT_EQ(field<QLabel>(QStringLiteral("Label1"))->text(), QStringLiteral("Next Room Number"));
    EXPECT_EQ(field<QComboBox>(QStringLiteral("cmboRoomType"))->currentText(), QStringLiteral("Zodazivu"));
}

TEST_F(AddRoomsWindowTest, AddingAdvancesAndRefusesNumbersInUse) {
    openAddRooms();
    add();
    EXPECT_EQ(roomRows(), QStringList{"6|New Room|0|5555555555555555"});
    EXPECT_TRUE(gRoomPresent[6]);
    // The new room goes to the end of the list, after 7, not to its place by number.
    EXPECT_EQ(listEntries().last(), QStringLiteral("6   : New Room"));
    // Going on is 6 + 1 = 7 even though room 7 exists, so the second add meets a used number and
    // is refused.
    EXPECT_EQ(number()->text(), QStringLiteral("7"));
    // Adding sends nothing and leaves the editor on its room.
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(box(QStringLiteral("Text3"))->text(), QStringLiteral("4"));

    add();
    EXPECT_EQ(env.messages.texts(), QStringList{kInUse});
    EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Duplicate Room Warning"));
    EXPECT_EQ(env.messages.shown().value(0).icon, MessageIcon::Exclamation);
    EXPECT_EQ(roomRows().size(), 1);
}

// A project opened before its room names' column was declared a number (the open refuses such a file
// now): the table refuses the new room's name, and Add Rooms says so and adds no room without it.
TEST_F(AddRoomsWindowTest, ARoomWhoseNameTheTableRefusesIsSaidAndNotAdded) {
    setRooms(QStringLiteral("RoomNumber, RoomName"), {QStringLiteral("4, 'Hall'")});
    // The script has to run between setRooms() and open(), so openAddRooms() is not used here. The
    // new RoomName column holds NULL in the one row.
    test::runSqliteScript(defaultDatabase(),
                          QStringLiteral("ALTER TABLE Rooms RENAME COLUMN RoomName TO NameBefore;"
                                         "ALTER TABLE Rooms ADD COLUMN RoomName INTEGER;"));
    open();
    click(QStringLiteral("Command10"));
    auto* window = WindowRegistry::loaded<rooms::AddRoomsWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(test::clippedTexts(window), QStringList());

    add();

    EXPECT_EQ(env.messages.texts(), QStringList{QStringLiteral("Data type conversion error.")});
    EXPECT_EQ(rows(QStringLiteral("SELECT RoomNumber FROM Rooms ORDER BY RoomNumber")), QStringList{"4"});
    EXPECT_EQ(listEntries().size(), 1);
}

TEST_F(AddRoomsWindowTest, NamesTakeTheNumberTextAsItStands) {
    openAddRooms();
    // With the box ticked, "New Room" and " 6" give "New Room 6", while a typed "8" has no blank
    // and gives "New Room8". Unticked and with an empty name, the number alone becomes the name.
    QTest::mouseClick(field<QCheckBox>(QStringLiteral("chkAppendRoomNumber")), Qt::LeftButton);
    field<QComboBox>(QStringLiteral("cmboRoomType"))->setCurrentIndex(2);
    add();
    typeNumber(QStringLiteral("8"));
    add();
    QTest::mouseClick(field<QCheckBox>(QStringLiteral("chkAppendRoomNumber")), Qt::LeftButton);
    name()->clear();
    typeNumber(QStringLiteral("9"));
    add();
    EXPECT_EQ(roomRows(), (QStringList{"6|New Room 6|2|5555555555555555", "8|New Room8|2|5555555555555555",
                                       "9|9|2|5555555555555555"}));
}

TEST_F(AddRoomsWindowTest, NumberingModesAndTheWrap) {
    openAddRooms();
    // Option 3 goes on by two: 6 + 2 = 8.
    chooseNumbering(3);
    add();
    EXPECT_EQ(number()->text(), QStringLiteral("8"));

    // Typing in the number box moves the choice to option 1 and changes the label; adding then
    // returns it to option 0. The next number wraps at 256, so 255 + 1 shows 0.
    typeNumber(QStringLiteral("255"));
    EXPECT_TRUE(field<QRadioButton>(QStringLiteral("Option1_1"))->isChecked());
    EXPECT_EQ(field<QLabel>(QStringLiteral("Label1"))->text(), QStringLiteral("Room Number"));
    add();
    EXPECT_TRUE(field<QRadioButton>(QStringLiteral("Option1_0"))->isChecked());
    EXPECT_EQ(field<QLabel>(QStringLiteral("Label1"))->text(), QStringLiteral("Next Room Number"));
    EXPECT_EQ(number()->text(), QStringLiteral("0"));

    // Typing chose option 1 again, so option 2 is clicked after it. It goes on by four: 254 + 4 =
    // 258, less 256 is 2, and then 2 + 4 = 6, although room 6 exists by now.
    typeNumber(QStringLiteral("254"));
    chooseNumbering(2);
    add();
    EXPECT_EQ(number()->text(), QStringLiteral("2"));
    // Releasing Enter in the name box adds too.
    QTest::keyClick(name(), Qt::Key_Return);
    EXPECT_EQ(number()->text(), QStringLiteral("6"));
    EXPECT_EQ(roomRows(), (QStringList{"6|New Room|0|5555555555555555", "255|New Room|0|5555555555555555",
                                       "254|New Room|0|5555555555555555", "2|New Room|0|5555555555555555"}));
}

// A fraction is no room number either, as the room editor's own number box refuses it: no room is
// stored under a number the box does not show.
TEST_F(AddRoomsWindowTest, NumbersOutOfRangeAndFractionsAreRefused) {
    openAddRooms();
    // Rounded or cut, -0.5 and 0.4 would become room 0 and 12.5 would become 12 or 13, so the
    // fraction has to be noticed before any conversion to a whole number.
    for (const char* refused : {"-3", "1001", "-0.5", "12.5", "12.7", "0.4"}) {
        SCOPED_TRACE(refused);
        env.messages.clear();
        typeNumber(QString::fromLatin1(refused));
        add();
        EXPECT_EQ(env.messages.texts(), QStringList{kRange});
        EXPECT_EQ(env.messages.shown().value(0).title, QStringLiteral("Room"));
    }
    EXPECT_TRUE(roomRows().isEmpty());
    typeNumber(QStringLiteral("12"));
    add();
    typeNumber(QStringLiteral("1000"));
    add();
    EXPECT_EQ(
        rows(QStringLiteral("SELECT RoomNumber FROM Rooms WHERE RoomNumber NOT IN (4, 5, 7) ORDER BY rowid")),
        (QStringList{"12", "1000"}));
    // 1000 + 1 = 1001, and 1001 less three times 256 is 233: the next number stays below 256
    // although 1000 itself is accepted.
    EXPECT_EQ(number()->text(), QStringLiteral("233"));
}

// Text that holds no number, or one too large to hold, is no room 0, and text that only starts with a
// number is not that room: it is refused like a number out of range, and nothing is stored.
TEST_F(AddRoomsWindowTest, TextWithoutANumberIsRefusedWithTheRangeMessage) {
    openAddRooms();
    // 1e400 is beyond a double, the twenty nines are beyond 64 bits, and 1e30 fits a double but no
    // 64-bit integer.
    for (const char* refused : {"abc", "", "  ", "1e400", "99999999999999999999", "1e30", "12abc", "0x20"}) {
        SCOPED_TRACE(refused);
        env.messages.clear();
        typeNumber(QString::fromLatin1(refused));
        // Typing "" sends no key and leaves the old text selected, so the text is set directly
        // whenever the box does not hold what was meant.
        if (number()->text() != QString::fromLatin1(refused))
            number()->setText(QString::fromLatin1(refused));
        add();
        EXPECT_EQ(env.messages.texts(), QStringList{kRange});
        EXPECT_EQ(env.messages.shown().value(0).icon, MessageIcon::Critical);
    }
    EXPECT_TRUE(roomRows().isEmpty());
    EXPECT_TRUE(lines().isEmpty());
}

// Room 0 counts as in use once a row holds it, as 6 or 300 do, although the room-present table never
// keeps it.
TEST_F(AddRoomsWindowTest, RoomZeroIsInUseOnceItExists) {
    openAddRooms();
    for (const char* twice : {"0", "300"}) {
        SCOPED_TRACE(twice);
        env.messages.clear();
        typeNumber(QString::fromLatin1(twice));
        add();
        EXPECT_TRUE(env.messages.texts().isEmpty());
        typeNumber(QString::fromLatin1(twice));
        add();
        EXPECT_EQ(env.messages.texts(), QStringList{kInUse});
    }
    EXPECT_EQ(
        rows(QStringLiteral("SELECT RoomNumber FROM Rooms WHERE RoomNumber NOT IN (4, 5, 7) ORDER BY rowid")),
        (QStringList{"0", "300"}));
}

TEST_F(AddRoomsWindowTest, ADeletedRoomsNumberIsFreeAgain) {
    openAddRooms();
    typeNumber(QStringLiteral("5"));
    add();
    EXPECT_EQ(env.messages.texts(), QStringList{kInUse});
    // Cleared so that the check after the second add sees the delete question alone: room 5 is
    // then taken without a refusal.
    env.messages.clear();
    // Room 5 is the second entry of the editor's list.
    clickEntry(control<QListWidget>(QStringLiteral("List1")), 1);
    click(QStringLiteral("Delete"));
    EXPECT_FALSE(gRoomPresent[5]);
    typeNumber(QStringLiteral("5"));
    add();
    EXPECT_EQ(env.messages.texts(), QStringList{QStringLiteral("Delete current record.  Are you sure?")});
    // The new room 5 is last by rowid: it is a new row, not the deleted one brought back.
    EXPECT_EQ(rows(QStringLiteral("SELECT RoomNumber, RoomName FROM Rooms ORDER BY rowid")),
              (QStringList{"4|Hall", "7|Porch", "5|New Room"}));
}

TEST_F(AddRoomsWindowTest, QuitHidesAndKeepsTheFields) {
    openAddRooms();
    name()->setText(QStringLiteral("Cellar"));
    QTest::mouseClick(field<QPushButton>(QStringLiteral("Command2")), Qt::LeftButton);
    EXPECT_FALSE(WindowRegistry::loaded<rooms::AddRoomsWindow>()->isVisible());
    // The editor's button shows the same window again rather than a fresh one, which would have
    // offered "New Room".
    click(QStringLiteral("Command10"));
    EXPECT_EQ(name()->text(), QStringLiteral("Cellar"));
    EXPECT_EQ(number()->text(), QStringLiteral(" 6"));
}

}  // namespace
