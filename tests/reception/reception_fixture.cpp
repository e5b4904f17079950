/*
 * Gives every reception test its own writable copy of the factory project, with a cheap password
 * hash, and ties the SQL helpers to that copy.
 */
#include "reception_fixture.h"

#include "common/project_database.h"
#include "common/settings.h"
#include "password_hash.h"
#include "support/stub_windows.h"

#include <QFile>

namespace kestal::test {

void ReceptionTest::SetUp() {
    DatabaseTest::SetUp();
    gDatabasePath = path(QStringLiteral("project.kvd"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), gDatabasePath));
    // QFile::copy carries the permissions over, so a read-only factory file would give a read-only
    // copy.
    QFile::setPermissions(gDatabasePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Password checks here are about what opens the desk, not about the hash's cost.
    setSetting(QString::fromLatin1(kPasswordHashIterationsSetting), kMinimumPasswordHashIterations);
}

void ReceptionTest::TearDown() {
    // A window may store its record as it unloads, so gDatabasePath has to stay set until then.
    unloadAllWindows();
    gDatabasePath.clear();
    DatabaseTest::TearDown();
}

void ReceptionTest::sql(const QString& script) const {
    runSqliteScript(gDatabasePath, script);
}

QString ReceptionTest::stored(const QString& column) const {
    return sqliteQuery(gDatabasePath,
                       QStringLiteral("SELECT %1 FROM reception ORDER BY rowid LIMIT 1;").arg(column));
}

}  // namespace kestal::test
