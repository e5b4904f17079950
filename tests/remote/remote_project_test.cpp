/*
 * Gives each test its own writable copy of the factory database and keeps gDatabasePath pointing
 * at it from SetUp to TearDown, which sql and rows depend on.
 */
#include "remote_project_test.h"

#include "common/project_database.h"

#include <QFile>

namespace kestal::test {

void RemoteProjectTest::SetUp() {
    DatabaseTest::SetUp();
    gDatabasePath = path(QStringLiteral("project.kvd"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), gDatabasePath));
    // QFile::copy takes over the source's permissions, so a copy of a read-only factory file would
    // refuse the deletes.
    QFile::setPermissions(gDatabasePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    sql(QStringLiteral("DELETE FROM Rooms; DELETE FROM KVHH_Audio_KeyMap;"));
}

void RemoteProjectTest::TearDown() {
    gDatabasePath.clear();
    DatabaseTest::TearDown();
}

void RemoteProjectTest::sql(const QString& script) const {
    runSqliteScript(gDatabasePath, script);
}

QStringList RemoteProjectTest::rows(const QString& query) const {
    return sqliteRows(gDatabasePath, query);
}

}  // namespace kestal::test
