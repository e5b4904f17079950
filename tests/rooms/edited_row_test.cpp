// What is typed into the room editor reaches the row the user is editing, and only that row: also when
// the room number is the table's own row id, so that a new number moves the row; and a row another
// program deleted meanwhile is said, never taken as stored.
#include "../database/database_test_support.h"
#include "channel_window_fixture.h"
#include "common/wait.h"
#include "support/clipped_text.h"
#include "support/failing_sync.h"
#include "support/user_gestures.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace kestal;

namespace {

class EditedRowTest : public test::ChannelWindowFixture {
  protected:
    QListWidget* roomList() const { return control<QListWidget>(QStringLiteral("List1")); }
    void selectEntry(int row) { clickEntry(roomList(), row); }
    QStringList storedRooms() const {
        return rows(QStringLiteral("SELECT RoomNumber, RoomName FROM Rooms ORDER BY RoomNumber"));
    }
    // As the room editor's own tests type a room number: the box's text selected and typed over.
    void retypeRoom(const QString& keys) {
        QLineEdit* text3 = box(QStringLiteral("Text3"));
        text3->selectAll();
        QTest::keyClicks(text3, keys);
    }
    // Table Rooms made anew with the room number as its row id, holding these rows.
    void makeRoomNumberTheRowId(const QStringList& rows) {
        const QString created = test::sqliteQuery(
            defaultDatabase(), QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Rooms'"));
        QString aliased = created;
        aliased.replace(QStringLiteral("\"RoomNumber\" INTEGER,"),
                        QStringLiteral("\"RoomNumber\" INTEGER PRIMARY KEY,"));
        ASSERT_NE(aliased, created);
        QString script = QStringLiteral("DROP TABLE Rooms;\n") + aliased + QStringLiteral(";\n");
        for (const QString& row : rows)
            script += QStringLiteral("INSERT INTO Rooms (RoomNumber, RoomName) VALUES (%1);\n").arg(row);
        test::runSqliteScript(defaultDatabase(), script);
    }
};

// Room 4 ("Hall") becomes 10 and room 5 ("Five") becomes 4; the room shown as 10, chosen by its line of
// the list as it was before and after the list is read again, is renamed, and each rename reaches it.
TEST_F(EditedRowTest, ANumberThatIsTheRowIdMovesItsRowAndTheNextEditFollowsIt) {
    makeRoomNumberTheRowId({QStringLiteral("4, 'Hall'"), QStringLiteral("5, 'Five'")});
    open();
    ASSERT_EQ(box(QStringLiteral("Text4"))->text(), QStringLiteral("Hall"));
    retypeRoom(QStringLiteral("10"));
    selectEntry(1);
    ASSERT_EQ(box(QStringLiteral("Text4"))->text(), QStringLiteral("Five"));
    retypeRoom(QStringLiteral("4"));
    selectEntry(0);
    EXPECT_EQ(box(QStringLiteral("Text3"))->text(), QStringLiteral("10")) << "the line of Hall shows Hall";
    EXPECT_EQ(storedRooms(), (QStringList{"4|Five", "10|Hall"}));

    test::retypeBox(box(QStringLiteral("Text4")), QStringLiteral("Kitchen"));
    selectEntry(1);
    EXPECT_EQ(storedRooms(), (QStringList{"4|Five", "10|Kitchen"}));

    click(QStringLiteral("Command9"));
    const QList<QListWidgetItem*> found = roomList()->findItems(QStringLiteral("Kitchen"), Qt::MatchContains);
    ASSERT_EQ(found.size(), 1);
    const int ten = roomList()->row(found.first());
    selectEntry(ten);
    ASSERT_EQ(box(QStringLiteral("Text3"))->text(), QStringLiteral("10"));
    test::retypeBox(box(QStringLiteral("Text4")), QStringLiteral("Scullery"));
    selectEntry(ten == 0 ? 1 : 0);
    EXPECT_EQ(storedRooms(), (QStringList{"4|Five", "10|Scullery"}));
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(test::clippedTexts(channel()), QStringList());
}

// Room 4 is deleted by another program while the editor shows it; renaming it is said once, naming the
// file, and nothing is written: the other room keeps its name and no row takes the new one.
TEST_F(EditedRowTest, ARoomDeletedByAnotherProgramIsSaidWhenItIsRenamed) {
    setRooms(QStringLiteral("RoomNumber, RoomName"),
             {QStringLiteral("4, 'Kitchen'"), QStringLiteral("12, 'Hall'")});
    open();
    ASSERT_EQ(box(QStringLiteral("Text4"))->text(), QStringLiteral("Kitchen"));
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(defaultDatabase());
        ASSERT_TRUE(other.open());
        QSqlQuery remove(other);
        ASSERT_TRUE(remove.exec(QStringLiteral("DELETE FROM Rooms WHERE RoomNumber = 4")));
        remove.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));

    test::retypeBox(box(QStringLiteral("Text4")), QStringLiteral("Scullery"));
    selectEntry(1);
    const QString gone =
        QStringLiteral(
            "The room is no longer in the project file '%1' (another program may have deleted "
            "it): the change was not kept.")
            .arg(defaultDatabase());
    EXPECT_EQ(env.messages.texts(), QStringList{gone});
    test::retypeBox(box(QStringLiteral("Text4")), QStringLiteral("Hallway"));
    activate();
    selectEntry(0);
    EXPECT_EQ(env.messages.texts(), QStringList{gone}) << "the lost rename is not tried again";
    EXPECT_EQ(storedRooms(), QStringList{"12|Hallway"});
}

// The disk refuses the rename's journal (its sync fails, as on a failing disk or a full share): the
// message names the file, the engine's reason and that the change was not kept, and the room keeps its
// name.
TEST_F(EditedRowTest, ARenameTheDiskRefusesSaysTheFileWhyAndThatItWasNotKept) {
    setRooms(QStringLiteral("RoomNumber, RoomName"),
             {QStringLiteral("4, 'Kitchen'"), QStringLiteral("12, 'Hall'")});
    open();
    test::retypeBox(box(QStringLiteral("Text4")), QStringLiteral("Scullery"));
    {
        const test::FailingSync refusal({test::RefusedCall::Sync, 1, EIO},
                                        QFileInfo(defaultDatabase()).absolutePath(),
                                        QStringLiteral("-journal"));
        selectEntry(1);
        ASSERT_TRUE(refusal.refused());
    }
    EXPECT_EQ(
        env.messages.texts(),
        QStringList{QStringLiteral("The project file '%1' could not be written (disk I/O error): the change "
                                   "was not kept.")
                        .arg(defaultDatabase())});
    EXPECT_EQ(storedRooms(), (QStringList{"4|Kitchen", "12|Hall"}));
}

}  // namespace
