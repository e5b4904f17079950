#include "database_integrity.h"

#include "common/project_database.h"

#include <sqlite3.h>
#include <QSqlError>
#include <QSqlQuery>

namespace kestal {

QString databaseDamage(QSqlDatabase& database) {
    QSqlQuery query(database);
    // The first problem is reason enough; the check need not look for more.
    const QString corrupt = QString::fromUtf8(sqlite3_errstr(SQLITE_CORRUPT));
    if (!query.exec(QStringLiteral("PRAGMA quick_check(1)")) || !query.next()) {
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
