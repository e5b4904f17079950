#include "sql_session.h"

#include "common/project_database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kestal::schema {

namespace {

bool prepareAndRun(QSqlQuery& query, const QString& sql, const QVariantList& values) {
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return false;
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

}  // namespace

bool SqlSession::exec(const QString& sql, const QVariantList& values) {
    if (inStep_ && !savepointOpen_) {
        if (!run(QStringLiteral("SAVEPOINT step"), {}))
            return false;
        savepointOpen_ = true;
    }
    return run(sql, values);
}

bool SqlSession::run(const QString& sql, const QVariantList& values) {
    QSqlQuery query(database_);
    if (prepareAndRun(query, sql, values))
        return true;
    lastError_ = engineErrorText(query.lastError());
    return false;
}

std::optional<QList<QVariantList>> SqlSession::select(const QString& sql, const QVariantList& values) {
    QSqlQuery query(database_);
    if (!prepareAndRun(query, sql, values)) {
        lastError_ = engineErrorText(query.lastError());
        return std::nullopt;
    }
    QList<QVariantList> rows;
    const int columns = query.record().count();
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(query.value(i));
        rows.append(std::move(row));
    }
    if (query.lastError().isValid()) {
        lastError_ = engineErrorText(query.lastError());
        return std::nullopt;
    }
    return rows;
}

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
    const QString error = lastError_;
    run(QStringLiteral("ROLLBACK TO step"), {});
    run(QStringLiteral("RELEASE step"), {});
    lastError_ = error;
    return false;
}

QString SqlSession::quoted(const QString& identifier) {
    QString escaped = identifier;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

}  // namespace kestal::schema
