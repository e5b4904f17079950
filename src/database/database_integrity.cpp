#include "database_integrity.h"

#include "common/project_database.h"

#include <sqlite3.h>
#include <QSqlError>
#include <QSqlQuery>

namespace kestal {

namespace {

// Whether the file holds an index, also one the engine made for a key; true when that cannot be read.
bool holdsIndex(QSqlDatabase& database) {
    QSqlQuery query(database);
    return !query.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' LIMIT 1")) ||
           query.next();
}

}  // namespace

QString databaseDamage(QSqlDatabase& database) {
    // The quick check reads every page but compares no index with its table: an index that no longer
    // matches gives queries that use it other rows or values. Only the full check compares them, and only
    // a file with an index needs it (the factory project has none).
    const QString check = holdsIndex(database) ? QStringLiteral("PRAGMA integrity_check(1)")
                                               : QStringLiteral("PRAGMA quick_check(1)");
    QSqlQuery query(database);
    // The first problem is reason enough; the check need not look for more.
    const QString corrupt = QString::fromUtf8(sqlite3_errstr(SQLITE_CORRUPT));
    if (!query.exec(check) || !query.next()) {
        const QString error = engineErrorText(query.lastError(), database.databaseName());
        return error.isEmpty() ? corrupt : error;
    }
    QString problem = query.value(0).toString();
    if (problem == QLatin1String("ok"))
        return {};
    // The engine names the database it found the problem in ("*** in database main ***") on a line
    // of its own: there is only one here.
    problem = problem.section(QLatin1Char('\n'), -1).trimmed();
    return corrupt + QStringLiteral(": ") + problem;
}

}  // namespace kestal
