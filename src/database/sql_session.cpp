/*
 * Runs SQL on one open database and keeps the last failure for the caller to read. Every statement
 * goes through execute(), which finds or prepares the query for that exact text, binds the values
 * and runs it; its callers take what they need and then finish the query for its next use. Within
 * inSavepoint() the first exec(), storeRow() or execChanging() opens the savepoint. select() does
 * not, so a write must not go through it.
 */
#include "sql_session.h"

#include "common/project_database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kestal::schema {

// Outside a step this does nothing and succeeds. The flag is set only after SAVEPOINT worked, so
// after a failure the next write tries again.
bool SqlSession::openStepSavepoint() {
    if (inStep_ && !savepointOpen_) {
        if (!run(QStringLiteral("SAVEPOINT step"), {}))
            return false;
        savepointOpen_ = true;
    }
    return true;
}

bool SqlSession::exec(const QString& sql, const QVariantList& values) {
    return openStepSavepoint() && run(sql, values);
}

bool SqlSession::storeRow(const QString& sql, const QVariantList& values, const QString& noun) {
    if (!openStepSavepoint())
        return false;
    QSqlQuery* query = execute(sql, values);
    if (!query) {
        // Only the text is replaced: the engine's error and the read-only flag stay as keepError()
        // set them.
        lastError_ = refusedWriteText(lastSqlError_, database_.databaseName());
        return false;
    }
    // Read before finish(), after which the query is no longer active and reports -1.
    const int changed = query->numRowsAffected();
    query->finish();
    if (changed == 1)
        return true;
    lastError_ = rowGoneText(noun, database_.databaseName());
    lastErrorReadOnly_ = false;
    return false;
}

std::optional<qint64> SqlSession::execChanging(const QString& sql, const QVariantList& values) {
    if (!openStepSavepoint())
        return std::nullopt;
    QSqlQuery* query = execute(sql, values);
    if (!query)
        return std::nullopt;
    const qint64 changed = query->numRowsAffected();
    query->finish();
    return changed;
}

int SqlSession::lastErrorCode() const {
    // The driver reports the extended code where the engine has one; its low byte is the primary code.
    constexpr int kPrimaryCodeMask = 0xff;
    bool isNumber = false;
    // For example, 2067 (a unique key refused the row) gives 2067 & 0xff = 19, SQLITE_CONSTRAINT.
    // A code that is no number gives 0.
    const int code = lastSqlError_.nativeErrorCode().toInt(&isNumber);
    return isNumber ? code & kPrimaryCodeMask : 0;
}

void SqlSession::setLastError(const QString& text) {
    lastError_ = text;
    lastErrorReadOnly_ = false;
}

// The result points into statements_, so use and finish it before the next execute(), which may
// insert there.
QSqlQuery* SqlSession::execute(const QString& sql, const QVariantList& values) {
    auto statement = statements_.find(sql);
    if (statement == statements_.end()) {
        QSqlQuery query(database_);
        query.setForwardOnly(true);
        if (!query.prepare(sql)) {
            keepError(query.lastError());
            return nullptr;  // not kept: the same text may prepare once the schema has changed
        }
        statement = statements_.insert(sql, std::move(query));
    }
    QSqlQuery& query = statement.value();
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    if (!query.exec()) {
        // Kept before finish(), which clears the query's error.
        keepError(query.lastError());
        query.finish();
        return nullptr;
    }
    return &query;
}

void SqlSession::keepError(const QSqlError& error) {
    lastSqlError_ = error;
    lastError_ = engineErrorText(error, database_.databaseName());
    lastErrorReadOnly_ = isReadOnlyError(error);
}

bool SqlSession::run(const QString& sql, const QVariantList& values) {
    QSqlQuery* query = execute(sql, values);
    if (query)
        query->finish();  // a statement left running would hold the file's lock
    return query != nullptr;
}

std::optional<QList<QVariantList>> SqlSession::select(const QString& sql, const QVariantList& values) {
    QSqlQuery* query = execute(sql, values);
    if (!query)
        return std::nullopt;
    QList<QVariantList> rows;
    const int columns = query->record().count();
    while (query->next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(query->value(i));
        rows.append(std::move(row));
    }
    // next() returns false both at the end and on an error, so only this tells a complete list
    // from a broken one.
    const bool failed = query->lastError().isValid();
    if (failed)
        keepError(query->lastError());
    query->finish();
    if (failed)
        return std::nullopt;
    return rows;
}

// A nested call has no savepoint of its own: its changes are undone only if the outermost step
// also returns false.
bool SqlSession::inSavepoint(const std::function<bool()>& step) {
    if (inStep_)
        return step();  // already inside a step's savepoint
    inStep_ = true;
    savepointOpen_ = false;
    bool ok = step();
    inStep_ = false;
    if (!savepointOpen_)
        return ok;
    if (ok)
        return run(QStringLiteral("RELEASE step"), {});
    // The clean-up statements may fail too and would then overwrite the reason the step failed.
    const QString error = lastError_;
    const bool readOnly = lastErrorReadOnly_;
    run(QStringLiteral("ROLLBACK TO step"), {});
    // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE closes it.
    run(QStringLiteral("RELEASE step"), {});
    lastError_ = error;
    lastErrorReadOnly_ = readOnly;
    return false;
}

QString SqlSession::quoted(const QString& identifier) {
    // An inner quote is doubled: a"b becomes "a""b".
    QString escaped = identifier;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

}  // namespace kestal::schema
