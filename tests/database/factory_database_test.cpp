#include "database/factory_database.h"
#include "database/database_file_check.h"
#include "database/schema_check.h"
#include "database_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kestal::test {
namespace {

TEST_F(DatabaseTest, FactoryTablesAreTheThreeTheCheckNeverCreates) {
    const QString file = path(QStringLiteral("factory.mdb"));
    ASSERT_TRUE(createFactoryTables(file));
    EXPECT_EQ(queryRows(file, QStringLiteral("SELECT name FROM sqlite_master ORDER BY name")),
              (QStringList{"Config", "Profiles", "Rooms"}));
    EXPECT_EQ(queryRows(file, QStringLiteral("SELECT * FROM Config")), QStringList{"1|0|0||1|4"});
    EXPECT_EQ(
        queryRows(file, QStringLiteral("SELECT type FROM pragma_table_info('Rooms') WHERE name = 'Options'")),
        QStringList{"VARCHAR(255)"});
    EXPECT_FALSE(createFactoryTables(file));
}

TEST_F(DatabaseTest, BuiltFactoryDatabaseIsCompleteAndCurrent) {
    const QString file = path(QStringLiteral("Data/Backup/lights.mdb"));
    QString error;
    ASSERT_TRUE(buildFactoryDatabase(file, &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".partial")));
    EXPECT_EQ(checkDatabaseFile(file), DatabaseFileCheck::Passed);
    EXPECT_EQ(queryRows(file, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")),
              QStringList{"25"});
    const QString dump = sqliteDump(file);
    ASSERT_TRUE(ensureDatabaseSchema(file).completed);
    EXPECT_EQ(sqliteDump(file), dump);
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
    EXPECT_EQ(fileBytes(workingDatabasePath()), fileBytes(factoryDatabasePath()));
    EXPECT_EQ(QDir(path(QStringLiteral("Data"))).entryList(QDir::Files), QStringList{"lights.mdb"});
    // It will hold the reception password's hash.
    EXPECT_TRUE(isReadableByOwnerOnly(workingDatabasePath()));
}

TEST_F(DatabaseTest, ExistingWorkingDatabaseIsLeftAlone) {
    ASSERT_TRUE(buildFactoryDatabase(factoryDatabasePath()));
    ASSERT_TRUE(createFactoryTables(workingDatabasePath()));
    const QByteArray before = fileBytes(workingDatabasePath());
    ASSERT_TRUE(ensureWorkingDatabase());
    EXPECT_EQ(fileBytes(workingDatabasePath()), before);
}

TEST_F(DatabaseTest, NoFactoryDatabaseMeansNoWorkingDatabase) {
    QString error;
    EXPECT_FALSE(ensureWorkingDatabase(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(workingDatabasePath()));
}

}  // namespace
}  // namespace kestal::test
