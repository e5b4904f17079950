/*
 * Checks how the factory database is made and how the working database comes from it. The tests
 * build files in the temporary program folder, then read them back through queryRows, sqliteDump
 * or their raw bytes. One test instead looks at the database the build itself has produced, and
 * one makes a folder sync fail at a chosen moment to see what the builder reports.
 */
#include "database/factory_database.h"
#include "database/database_file_check.h"
#include "database/schema_check.h"
#include "database_test_support.h"
#include "support/failing_sync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>

namespace kestal::test {
namespace {

TEST_F(DatabaseTest, FactoryTablesAreTheThreeTheCheckNeverCreates) {
    const QString file = path(QStringLiteral("factory.mdb"));
    ASSERT_TRUE(createFactoryTables(file));
    EXPECT_EQ(queryRows(file, QStringLiteral("SELECT name FROM sqlite_master ORDER BY name")),
              (QStringList{"Config", "Profiles", "Rooms"}));
    // The fourth value is an empty text and not Null, which queryRows would show as NULL.
    EXPECT_EQ(queryRows(file, QStringLiteral("SELECT * FROM Config")), QStringList{"1|0|0||1|4"});
    EXPECT_EQ(
        queryRows(file, QStringLiteral("SELECT type FROM pragma_table_info('Rooms') WHERE name = 'Options'")),
        QStringList{"VARCHAR(255)"});
    // The file now has these tables, so a second call must report failure.
    EXPECT_FALSE(createFactoryTables(file));
}

TEST_F(DatabaseTest, BuiltFactoryDatabaseIsCompleteAndCurrent) {
    const QString file = path(QStringLiteral("Data/Backup/lights.mdb"));
    QString error;
    ASSERT_TRUE(buildFactoryDatabase(file, &error)) << error.toStdString();
    // The name with .partial must be gone once the build has succeeded.
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".partial")));
    EXPECT_EQ(checkDatabaseFile(file), DatabaseFileCheck::Passed);
    EXPECT_EQ(queryRows(file, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")),
              QStringList{"25"});
    // A dump holds both the schema and the rows, so equal dumps before and after the schema check
    // show that it found nothing to add or change.
    const QString dump = sqliteDump(file);
    ASSERT_TRUE(ensureDatabaseSchema(file).completed);
    EXPECT_EQ(sqliteDump(file), dump);
}

// The build's factory database in place and only the folder's last sync (the one after the rename)
// refused: it is built, whole, and the words say only that its lasting through a power loss is not
// assured. Without the refusal there are no such words.
TEST_F(DatabaseTest, AFactoryDatabaseWhoseFolderSyncIsRefusedIsBuiltAndSaidToBeNotAssured) {
    const QString folder = path(QStringLiteral("Backup"));
    const QString file = QDir(folder).filePath(QStringLiteral("lights.mdb"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QString error;
    // Starts with a text so that the empty warning expected below proves the call cleared it.
    QString warning = QStringLiteral("none yet");
    int syncs = 0;
    {
        // This first build only counts the folder's syncs: the number to refuse is the largest
        // int, which is not reached.
        const FailingSync count({RefusedCall::Sync, std::numeric_limits<int>::max(), EIO}, folder,
                                kTheFolderItself);
        ASSERT_TRUE(buildFactoryDatabase(file, &error, &warning)) << error.toStdString();
        syncs = count.seen();
    }
    EXPECT_EQ(warning, QString());
    ASSERT_GT(syncs, 0);
    // The second build starts from the same empty folder, so it makes the same number of syncs as
    // the first.
    ASSERT_TRUE(QFile::remove(file));
    {
        // Refuses the sync whose number is the count just taken. If the first build made 2 syncs,
        // the second one is refused here, which is the last.
        const FailingSync disk({RefusedCall::Sync, syncs, EIO}, folder, kTheFolderItself);
        ASSERT_TRUE(buildFactoryDatabase(file, &error, &warning)) << error.toStdString();
        EXPECT_TRUE(disk.refused());
    }
    EXPECT_EQ(warning, test::unassuredWords(file));
    EXPECT_EQ(checkDatabaseFile(file), DatabaseFileCheck::Passed);
    // Hidden files are listed too, so a leftover of either build would show up.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("lights.mdb")});
}

TEST_F(DatabaseTest, BuildPutsTheFactoryDatabaseBesideTheProgram) {
    const QString file = QStringLiteral(KESTAL_FACTORY_DATABASE);
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(queryRows(file, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")),
              QStringList{"25"});
    EXPECT_EQ(queryRows(file, QStringLiteral("SELECT commport, HouseId, Room FROM Config")),
              QStringList{"1|1|4"});
}

TEST_F(DatabaseTest, FirstStartCopiesTheFactoryDatabase) {
    ASSERT_TRUE(buildFactoryDatabase(factoryDatabasePath()));
    ASSERT_TRUE(ensureWorkingDatabase());
    // The copy is exact to the byte; equal rows alone would not be enough.
    EXPECT_EQ(fileBytes(workingDatabasePath()), fileBytes(factoryDatabasePath()));
    EXPECT_EQ(QDir(path(QStringLiteral("Data"))).entryList(QDir::Files), QStringList{"lights.mdb"});
    // It will hold the reception password's hash.
    EXPECT_TRUE(isReadableByOwnerOnly(workingDatabasePath()));
}

TEST_F(DatabaseTest, ExistingWorkingDatabaseIsLeftAlone) {
    ASSERT_TRUE(buildFactoryDatabase(factoryDatabasePath()));
    // This file has only the three factory tables, while the factory database has 25, so a copy
    // over it would change its bytes.
    ASSERT_TRUE(createFactoryTables(workingDatabasePath()));
    const QByteArray before = fileBytes(workingDatabasePath());
    ASSERT_TRUE(ensureWorkingDatabase());
    EXPECT_EQ(fileBytes(workingDatabasePath()), before);
}

TEST_F(DatabaseTest, NoFactoryDatabaseMeansNoWorkingDatabase) {
    QString error;
    EXPECT_FALSE(ensureWorkingDatabase(&error));
    EXPECT_FALSE(error.isEmpty());
    // A failed start must not leave an empty or half-made working database behind, as a later
    // start would take it for an existing one.
    EXPECT_FALSE(QFileInfo::exists(workingDatabasePath()));
}

}  // namespace
}  // namespace kestal::test
