// The check for damage before a project is written: the full check where it is cheap, the quick one
// with the index comparison of the program's small tables where it is not, a damaged index still
// found, and a progress window when the check takes longer than a second.
#include "database/database_integrity.h"
#include "common/clock.h"
#include "common/project_database.h"
#include "database_test_support.h"
#include "support/progress_watch.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>

namespace kestal::test {
namespace {

// Two rooms and an index on their numbers, then read as one on their names: it no longer matches its
// table, which only the comparison of the index with its table sees.
const char kMismatchedRoomsIndex[] =
    "DELETE FROM Rooms; INSERT INTO Rooms (RoomNumber, RoomName) VALUES (4, 'Lounge'), (5, 'Hall');"
    "CREATE INDEX rooms_by_number ON Rooms (RoomNumber); PRAGMA writable_schema = ON;"
    "UPDATE sqlite_master SET sql = 'CREATE INDEX rooms_by_number ON Rooms (RoomName)'"
    " WHERE name = 'rooms_by_number';";
// The same, with the room table stored as ROOMS.
const char kMismatchedRoomsInCapitalsIndex[] =
    "ALTER TABLE Rooms RENAME TO RoomsForAWhile; ALTER TABLE RoomsForAWhile RENAME TO ROOMS;"
    "DELETE FROM ROOMS; INSERT INTO ROOMS (RoomNumber, RoomName) VALUES (4, 'Lounge'), (5, 'Hall');"
    "CREATE INDEX rooms_by_number ON ROOMS (RoomNumber); PRAGMA writable_schema = ON;"
    "UPDATE sqlite_master SET sql = 'CREATE INDEX rooms_by_number ON ROOMS (RoomName)'"
    " WHERE name = 'rooms_by_number';";
const char kQuick[] = "PRAGMA quick_check(1)";
const char kFull[] = "PRAGMA integrity_check(1)";
const char kRoomsCompared[] = "PRAGMA integrity_check(\"Rooms\")";
const char kMismatchFound[] = "database disk image is malformed: row 1 missing from index rooms_by_number";

struct CheckCase {
    const char* name;
    QString script;
    // The file counts as large (over the size up to which the full check runs).
    bool large;
    QStringList statements;
    QString damage;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class DamageCheckRule : public DatabaseTest, public ::testing::WithParamInterface<CheckCase> {
  protected:
    void TearDown() override {
        setDamageCheckWatch(nullptr);
        setFullCheckBytesForTests(0);
        DatabaseTest::TearDown();
    }
};

TEST_P(DamageCheckRule, RunsTheChecksTheFileNeedsAndFindsTheDamage) {
    const CheckCase& c = GetParam();
    const QString file = path(QStringLiteral("project.kvd"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), file));
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!c.script.isEmpty())
        runSqliteScript(file, c.script);
    const QByteArray before = fileBytes(file);
    setFullCheckBytesForTests(c.large ? 1 : 0);
    QStringList checks;
    QStringList statements;
    const DamageCheckWatch watch{[&](const QString& checked) { checks.append(checked); },
                                 [&](const QString& statement) { statements.append(statement); }};
    setDamageCheckWatch(&watch);

    QString damage;
    {
        DatabaseConnection connection(file);
        ASSERT_TRUE(connection.isOpen());
        damage = databaseDamage(connection.database());
    }

    EXPECT_EQ(checks, QStringList{file});
    EXPECT_EQ(statements, c.statements);
    EXPECT_EQ(damage, c.damage);
    EXPECT_EQ(fileBytes(file), before);
}

const QString kSoundRoomsIndex = QStringLiteral(
    "INSERT INTO Rooms (RoomNumber, RoomName) VALUES (5, 'Hall'); CREATE INDEX rooms_by_name ON Rooms "
    "(RoomName);");

INSTANTIATE_TEST_SUITE_P(
    Files, DamageCheckRule,
    ::testing::Values(
        CheckCase{"NoIndex", {}, false, {kQuick}, {}}, CheckCase{"NoIndexLarge", {}, true, {kQuick}, {}},
        CheckCase{"SmallWithASoundIndex", kSoundRoomsIndex, false, {kFull}, {}},
        CheckCase{"SmallWithAMismatchedIndex",
                  QString::fromLatin1(kMismatchedRoomsIndex),
                  false,
                  {kFull},
                  QString::fromLatin1(kMismatchFound)},
        CheckCase{"LargeWithASoundIndexOnASmallTable", kSoundRoomsIndex, true, {kQuick, kRoomsCompared}, {}},
        CheckCase{"LargeWithAMismatchedIndexOnASmallTable",
                  QString::fromLatin1(kMismatchedRoomsIndex),
                  true,
                  {kQuick, kRoomsCompared},
                  QString::fromLatin1(kMismatchFound)},
        CheckCase{"LargeWithAMismatchedIndexOnASmallTableStoredInCapitals",
                  QString::fromLatin1(kMismatchedRoomsInCapitalsIndex),
                  true,
                  {kQuick, kRoomsCompared},
                  QString::fromLatin1(kMismatchFound)},
        CheckCase{
            "LargeWithAnIndexOnlyOnATableOfTheUsers",
            QStringLiteral("CREATE TABLE notes (line TEXT); CREATE INDEX notes_by_line ON notes (line);"),
            true,
            {kQuick},
            {}},
        CheckCase{
            "LargeWithAnIndexOnATableOfManyRows",
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100001)"
                           " INSERT INTO Rooms (RoomNumber, RoomName) SELECT i, 'Room' FROM n;"
                           "CREATE INDEX rooms_by_number ON Rooms (RoomNumber);"),
            true,
            {kQuick},
            {}}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// The size up to which the full check runs, as the program has it: a file of exactly that size gets it,
// one a page larger the quick check.
TEST_F(DatabaseTest, TheFullCheckRunsOnFilesOfUpToSixtyFourMegabytes) {
    const QString file = path(QStringLiteral("project.kvd"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), file));
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    runSqliteScript(file, QStringLiteral("CREATE INDEX rooms_by_name ON Rooms (RoomName);"
                                         "CREATE TABLE padding (b BLOB); CREATE TABLE steps (b BLOB);"
                                         // From now on a row of steps takes one page of its own.
                                         "INSERT INTO steps VALUES (zeroblob(3000)), (zeroblob(3000));"));
    QStringList statements;
    const DamageCheckWatch watch{{}, [&](const QString& statement) { statements.append(statement); }};
    setDamageCheckWatch(&watch);
    DatabaseConnection connection(file);
    QSqlQuery query(connection.database());
    const auto bytes = [&] {
        QSqlQuery size(connection.database());
        size.exec(QStringLiteral("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size"));
        size.next();
        return size.value(0).toLongLong();
    };
    // Filled to a little below the limit, then a page at a time up to it.
    query.prepare(QStringLiteral("INSERT INTO padding VALUES (zeroblob(?))"));
    query.addBindValue(kFullCheckBytes - bytes() - (qint64(64) << 10));
    ASSERT_TRUE(query.exec());
    while (bytes() < kFullCheckBytes)
        ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO steps VALUES (zeroblob(3000))")));
    ASSERT_EQ(bytes(), kFullCheckBytes);
    EXPECT_EQ(databaseDamage(connection.database()), QString());
    EXPECT_EQ(statements, QStringList{kFull});

    statements.clear();
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO steps VALUES (zeroblob(3000))")));
    ASSERT_GT(bytes(), kFullCheckBytes);
    EXPECT_EQ(databaseDamage(connection.database()), QString());
    EXPECT_EQ(statements, (QStringList{kQuick, kRoomsCompared}));
    setDamageCheckWatch(nullptr);
}

class DamageCheckProgress : public DatabaseTest {
  protected:
    void TearDown() override {
        setClock(nullptr);
        DatabaseTest::TearDown();
    }
};

// A long check shows that it works on the file, and the window is gone once it ends; a short one shows
// nothing.
TEST_F(DamageCheckProgress, ACheckLongerThanASecondShowsAProgressWindow) {
    const QString file = path(QStringLiteral("project.kvd"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), file));
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    runSqliteScript(file,
                    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                                   "i < 20000) INSERT INTO Rooms (RoomNumber, RoomName) SELECT i, "
                                   "'Room ' || i FROM n; CREATE INDEX rooms_by_name ON Rooms (RoomName);"));
    // Time stands still: the check is short.
    SteppingClock stopped(0);
    setClock(&stopped);
    {
        ProgressWatch watch;
        DatabaseConnection connection(file);
        EXPECT_EQ(databaseDamage(connection.database()), QString());
        EXPECT_EQ(watch.largest, -1);
    }
    SteppingClock stepping(250);
    setClock(&stepping);
    {
        ProgressWatch watch;
        DatabaseConnection connection(file);
        EXPECT_EQ(databaseDamage(connection.database()), QString());
        EXPECT_EQ(watch.label, QStringLiteral("Checking the project file '%1' for damage...").arg(file));
        EXPECT_TRUE(watch.modal);
        EXPECT_FALSE(ProgressWatch::anyShown());
    }
}

}  // namespace
}  // namespace kestal::test
