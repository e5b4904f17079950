#include "schema_check.h"

#include "common/project_database.h"
#include "database_integrity.h"
#include "engine_work_progress.h"
#include "project_tables.h"
#include "table_upgrade.h"

#include <QSqlError>

namespace kestal {

namespace {

SchemaCheckResult failed(const QString& error, bool readOnly = false) {
    return {false, error, readOnly};
}

SchemaCheckResult failed(const QSqlDatabase& database) {
    const QSqlError error = database.lastError();
    return failed(engineErrorText(error, database.databaseName()), isReadOnlyError(error));
}

}  // namespace

SchemaCheckResult ensureDatabaseSchema() {
    return ensureDatabaseSchema(gDatabasePath);
}

SchemaCheckResult ensureDatabaseSchema(const QString& path, DamageCheck damage) {
    DatabaseConnection connection(path);
    if (!connection.isOpen())
        return failed(connection.errorText());
    return ensureDatabaseSchema(connection.database(), damage);
}

SchemaCheckResult ensureDatabaseSchema(QSqlDatabase& database, DamageCheck damage) {
    // Nothing is written into a damaged file: every write would damage it further.
    if (damage == DamageCheck::Run) {
        if (const QString found = databaseDamage(database); !found.isEmpty())
            return failed(found);
    }
    schema::SqlSession sql(database);
    schema::StoredSchema stored;
    if (!stored.load(sql))
        return failed(sql.lastError(), sql.lastErrorReadOnly());
    // A project stays one self-contained file: no write-ahead log beside it. (Fails harmlessly on a
    // file that cannot be written.)
    sql.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));

    // An upgrade that rewrites a large project's tables takes a while: it shows so, and how far the
    // rewrite of a table has come.
    EngineWorkProgress progress(database, kUpgradeProgressText);
    if (!database.transaction())
        return failed(database);
    schema::TableUpgrade upgrade(sql, stored,
                                 [&](qint64 done, qint64 total) { progress.setDone(done, total); });
    for (const schema::TableSchema& table : schema::projectTables()) {
        if (!upgrade.run(table)) {
            const SchemaCheckResult result = failed(sql.lastError(), sql.lastErrorReadOnly());
            database.rollback();
            return result;
        }
    }
    if (!database.commit()) {
        const SchemaCheckResult result = failed(database);
        database.rollback();
        return result;
    }
    return {};
}

}  // namespace kestal
