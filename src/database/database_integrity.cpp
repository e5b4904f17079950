#include "database_integrity.h"

#include "common/project_database.h"
#include "engine_work_progress.h"
#include "project_tables.h"
#include "sql_session.h"

#include <sqlite3.h>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace kestal {

namespace {

const DamageCheckWatch* gWatch = nullptr;
qint64 gFullCheckBytes = 0;

qint64 fullCheckBytes() {
    return gFullCheckBytes > 0 ? gFullCheckBytes : kFullCheckBytes;
}

qint64 pragmaNumber(QSqlDatabase& database, const QString& pragma) {
    QSqlQuery query(database);
    return query.exec(pragma) && query.next() ? query.value(0).toLongLong() : -1;
}

// Whether the file holds an index, also one the engine made for a key; true when that cannot be read.
bool holdsIndex(QSqlDatabase& database) {
    QSqlQuery query(database);
    return !query.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' LIMIT 1")) ||
           query.next();
}

// The size of the file as the engine has it; -1 when that cannot be read (then it counts as large).
qint64 databaseBytes(QSqlDatabase& database) {
    const qint64 pages = pragmaNumber(database, QStringLiteral("PRAGMA page_count"));
    const qint64 pageSize = pragmaNumber(database, QStringLiteral("PRAGMA page_size"));
    return pages < 0 || pageSize < 0 ? -1 : pages * pageSize;
}

// Whether the program's `table` holds an index and few enough rows for its indexes to be compared with
// it at little cost.
bool isSmallIndexedTable(QSqlDatabase& database, const QString& table) {
    QSqlQuery index(database);
    index.prepare(QStringLiteral(
        "SELECT 1 FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE LIMIT 1"));
    index.addBindValue(table);
    if (!index.exec() || !index.next())
        return false;
    QSqlQuery rows(database);
    rows.prepare(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 LIMIT ?)")
                     .arg(schema::SqlSession::quoted(table)));
    rows.addBindValue(kComparedRowsLimit + 1);
    return rows.exec() && rows.next() && rows.value(0).toLongLong() <= kComparedRowsLimit;
}

// The statements of one check, each giving "ok" or the first problem it found.
QStringList checkStatements(QSqlDatabase& database) {
    const QString quick = QStringLiteral("PRAGMA quick_check(1)");
    if (!holdsIndex(database))
        return {quick};
    const qint64 bytes = databaseBytes(database);
    if (bytes >= 0 && bytes <= fullCheckBytes())
        return {QStringLiteral("PRAGMA integrity_check(1)")};
    // A table of the user's own is never read by the program: only the program's tables count.
    QStringList statements{quick};
    for (const schema::TableSchema& table : schema::projectTables()) {
        if (isSmallIndexedTable(database, table.name))
            statements.append(
                QStringLiteral("PRAGMA integrity_check(%1)").arg(schema::SqlSession::quoted(table.name)));
    }
    return statements;
}

// The engine's problem from one statement; empty when it says "ok".
QString problemOf(QSqlDatabase& database, const QString& statement) {
    if (gWatch && gWatch->statementRun)
        gWatch->statementRun(statement);
    QSqlQuery query(database);
    const QString corrupt = QString::fromUtf8(sqlite3_errstr(SQLITE_CORRUPT));
    if (!query.exec(statement) || !query.next()) {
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

}  // namespace

QString databaseDamage(QSqlDatabase& database) {
    if (gWatch && gWatch->checkStarted)
        gWatch->checkStarted(database.databaseName());
    const EngineWorkProgress progress(
        database,
        QStringLiteral("Checking the project file '%1' for damage...").arg(database.databaseName()));
    // The first problem is reason enough; the check need not look for more.
    for (const QString& statement : checkStatements(database)) {
        if (QString problem = problemOf(database, statement); !problem.isEmpty())
            return problem;
    }
    return {};
}

void setDamageCheckWatch(const DamageCheckWatch* watch) {
    gWatch = watch;
}

void setFullCheckBytesForTests(qint64 bytes) {
    gFullCheckBytes = bytes;
}

}  // namespace kestal
