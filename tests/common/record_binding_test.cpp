/*
 * Checks that a RecordBinding holds one row of a project database in memory and writes changed
 * fields straight back to the file. The fixture builds a new temporary database for each test; the
 * test loads a binding from it and writes through setValue or setValues. What the binding holds is
 * then compared with what the file holds, read over a separate connection, so a value changed only
 * in memory would not pass. Refused loads and writes are tested as closely as accepted ones: they
 * return false and leave the stored rows as they were.
 */
#include "common/record_binding.h"

#include "common/project_database.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace kestal;

namespace {

class RecordBindingTest : public ::testing::Test {
  protected:
    // Config has a single row, for bindings without a key. Rooms has two, so that a keyed binding
    // has a neighbouring row it must leave alone.
    RecordBindingTest() {
        // An empty file is an empty database.
        QFile(path_).open(QIODevice::WriteOnly);
        run("CREATE TABLE Config (commport INTEGER, config3 INTEGER, config4 TEXT)");
        run("INSERT INTO Config VALUES (3, 1, '192.168.1.20')");
        run("CREATE TABLE Rooms (Room INTEGER, Name TEXT)");
        run("INSERT INTO Rooms VALUES (1, 'Hall')");
        run("INSERT INTO Rooms VALUES (2, 'Kitchen')");
    }

    // A failed ASSERT returns from this function only: the test that called it is marked failed
    // but goes on. The macro also needs a void function, which is why the constructor can rely on
    // it only through this call.
    void run(const QString& sql) {
        DatabaseConnection connection(path_);
        QSqlQuery query(connection.database());
        ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
    }

    // A failed statement and an empty result both give an invalid QVariant, which reads as 0 or as
    // an empty string. Expected values are therefore nonzero or non-empty, so that a match also
    // proves a row was found.
    QVariant stored(const QString& sql) {
        DatabaseConnection connection(path_);
        QSqlQuery query(connection.database());
        query.exec(sql);
        return query.next() ? query.value(0) : QVariant();
    }

    // Must stay declared before path_, whose initializer calls it: members are initialised in the
    // order of their declaration.
    QTemporaryDir dir_;
    QString path_ = dir_.filePath(QStringLiteral("project.db"));
};

}  // namespace

TEST_F(RecordBindingTest, ReadsTheFirstRowAndWritesEachFieldAtOnce) {
    RecordBinding config(QStringLiteral("Config"), {"commport", "config3", "config4"});
    ASSERT_TRUE(config.load(path_));
    EXPECT_EQ(config.value("commport").toInt(), 3);
    EXPECT_EQ(config.value("config4").toString(), "192.168.1.20");
    // A value that looks like SQL is only a value.
    EXPECT_TRUE(config.setValue("config4", "x'); DROP TABLE Config; --"));
    // This second write also shows that the table outlived the text written before it.
    EXPECT_TRUE(config.setValue("commport", 7));
    EXPECT_EQ(stored("SELECT config4 FROM Config").toString(), "x'); DROP TABLE Config; --");
    EXPECT_EQ(stored("SELECT commport FROM Config").toInt(), 7);
    EXPECT_EQ(config.value("commport").toInt(), 7);
}

// An update without the key condition would rename room 1 too, so both rows are read back.
TEST_F(RecordBindingTest, AKeyedBindingTouchesOnlyItsRow) {
    RecordBinding room(QStringLiteral("Rooms"), {"Name"}, QStringLiteral("Room"), 2);
    ASSERT_TRUE(room.load(path_));
    EXPECT_EQ(room.value("Name").toString(), "Kitchen");
    ASSERT_TRUE(room.setValue("Name", "Scullery"));
    EXPECT_EQ(stored("SELECT Name FROM Rooms WHERE Room = 1").toString(), "Hall");
    EXPECT_EQ(stored("SELECT Name FROM Rooms WHERE Room = 2").toString(), "Scullery");
}

// Table, column and key names become part of the SQL text, where a bound parameter cannot stand
// for them, so anything but a plain name has to be refused at load. A name that is well formed but
// finds no table or no row fails in the same way.
TEST_F(RecordBindingTest, RefusesWhatItCannotBindSafely) {
    struct Case {
        const char* name;
        RecordBinding binding;
    };
    Case cases[] = {
        {"table not a name", RecordBinding("Config; DROP TABLE Rooms", {"commport"})},
        {"column not a name", RecordBinding("Config", {"commport, config3"})},
        {"key not a name", RecordBinding("Rooms", {"Name"}, "Room OR 1=1", 1)},
        {"no such table", RecordBinding("Missing", {"commport"})},
        {"no such row", RecordBinding("Rooms", {"Name"}, "Room", 9)},
    };
    for (Case& c : cases) {
        EXPECT_FALSE(c.binding.load(path_)) << c.name;
        EXPECT_FALSE(c.binding.isLoaded()) << c.name;
        EXPECT_FALSE(c.binding.setValue("commport", 1)) << c.name;
        EXPECT_FALSE(c.binding.lastError().isEmpty()) << c.name;
    }
    // Had the first case's table name been run as SQL, Rooms would be gone and this would read 0.
    EXPECT_EQ(stored("SELECT COUNT(*) FROM Rooms").toInt(), 2);
}

TEST_F(RecordBindingTest, WritesOnlyTheBoundColumnsOfARowThatStillExists) {
    RecordBinding config(QStringLiteral("Config"), {"commport"});
    ASSERT_TRUE(config.load(path_));
    // The column exists in the table but is not in this binding's list, which alone decides what
    // may be written.
    EXPECT_FALSE(config.setValue("config3", 2));
    EXPECT_EQ(stored("SELECT config3 FROM Config").toInt(), 1);
    run("DELETE FROM Config");
    // An UPDATE that matches no row is no error to the engine, so the binding has to notice by
    // itself that nothing was changed. The value differs from the 3 it holds, because an equal one
    // would not be written at all.
    EXPECT_FALSE(config.setValue("commport", 4));
}

TEST_F(RecordBindingTest, WritesSeveralFieldsTogetherOrNone) {
    RecordBinding config(QStringLiteral("Config"), {"commport", "config3", "config4"});
    ASSERT_TRUE(config.load(path_));
    ASSERT_TRUE(config.setValues({{"commport", 5}, {"config4", "host"}}));
    // One comparison covers all three columns: the 1 in the middle is config3, which was not among
    // the values given.
    EXPECT_EQ(stored("SELECT commport || ',' || config3 || ',' || config4 FROM Config").toString(),
              "5,1,host");
    EXPECT_EQ(config.value("config4").toString(), "host");
    // One field it may not write stops them all.
    EXPECT_FALSE(config.setValues({{"commport", 6}, {"Name", "x"}}));
    // commport is bound and could have been written alone, yet both the file and the binding keep
    // 5.
    EXPECT_EQ(stored("SELECT commport FROM Config").toInt(), 5);
    EXPECT_EQ(config.value("commport").toInt(), 5);
}

// SQLite by default creates a file it is asked to open and does not find, so a failed load alone
// would not prove that the folder stayed clean.
TEST_F(RecordBindingTest, AMissingFileIsNotCreated) {
    const QString missing = dir_.filePath(QStringLiteral("none.db"));
    RecordBinding config(QStringLiteral("Config"), {"commport"});
    EXPECT_FALSE(config.load(missing));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// Fields given the values they hold (also an empty one given nothing) are not written, so a project
// the engine will not write refuses none of them and keeps its bytes. A field that changes is still
// written, and refused there.
TEST_F(RecordBindingTest, AFieldGivenTheValueItHoldsIsNotWritten) {
    // Done before the load, so that the binding holds a null to compare with the empty QVariant
    // given below.
    run("UPDATE Config SET config3 = NULL");
    RecordBinding config(QStringLiteral("Config"), {"commport", "config3", "config4"});
    ASSERT_TRUE(config.load(path_));
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // A write version above 2 in the header: the engine opens the file read-only, whoever runs the test.
    constexpr qint64 kWriteVersionOffset = 18;
    ASSERT_TRUE(file.seek(kWriteVersionOffset));
    ASSERT_EQ(file.write(QByteArray(1, char(3))), 1);
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Taken after the header byte was changed, so that a later difference can come only from the
    // binding's writes.
    const QByteArray before = file.readAll();
    file.close();
    // The number is given as a qint64 here and as an int below: either counts as the 3 already
    // held.
    EXPECT_TRUE(config.setValue("commport", qint64{3})) << config.lastError().toStdString();
    EXPECT_TRUE(config.setValue("config3", QVariant()));
    EXPECT_TRUE(config.setValues({{"commport", 3}, {"config4", QStringLiteral("192.168.1.20")}}));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == before);
    file.close();
    // 4 differs from the held 3, so this write is really tried and meets the read-only file.
    EXPECT_FALSE(config.setValue("commport", 4));
    EXPECT_EQ(config.lastError(), readOnlyProjectText(path_));
    EXPECT_EQ(stored("SELECT commport FROM Config").toInt(), 3);
}

namespace {

// The row another program deleted after it was read: a write says so, naming the file, and no other row
// takes the value.
TEST_F(RecordBindingTest, AWriteToARowDeletedMeanwhileSaysItIsGone) {
    RecordBinding room(QStringLiteral("Rooms"), {QStringLiteral("Name")}, QStringLiteral("Room"), 1);
    // Supplies the word "room" in the message expected below.
    room.setRowNoun(QStringLiteral("room"));
    ASSERT_TRUE(room.load(path_));
    run("DELETE FROM Rooms WHERE Room = 1");
    EXPECT_FALSE(room.setValue(QStringLiteral("Name"), QStringLiteral("Scullery")));
    EXPECT_EQ(room.lastError(),
              QStringLiteral("The room is no longer in the project file '%1' (another program "
                             "may have deleted it): the change was not kept.")
                  .arg(QFileInfo(path_).absoluteFilePath()));
    // Kitchen alone means that the deleted row was not put back and that room 2 did not take the
    // new name.
    EXPECT_EQ(stored("SELECT group_concat(Name) FROM Rooms").toString(), QStringLiteral("Kitchen"));
}

}  // namespace
