/*
 * Counts a table's rows and adds rows to it, binding the values instead of writing them into the
 * SQL. The last INSERT built is kept with its column list, so a run of rows naming the same
 * columns in the same order reuses its text.
 */
#include "table_schema.h"

#include <QStringList>

namespace kestal::schema {

std::optional<int> TableAccess::rowCount() {
    const auto rows = sql_.select(QStringLiteral("SELECT count(*) FROM ") + quotedTable());
    if (!rows || rows->isEmpty())
        return std::nullopt;
    return rows->first().first().toInt();
}

namespace {

bool sameColumns(const RowValues& values, const QStringList& columns) {
    if (values.size() != columns.size())
        return false;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (values[i].column != columns[i])
            return false;
    }
    return true;
}

}  // namespace

bool TableAccess::insertRow(const RowValues& values) {
    if (lastInsert_.sql.isEmpty() || !sameColumns(values, lastInsert_.columns)) {
        InsertStatement statement;
        QStringList quoted;
        for (const FieldValue& field : values) {
            statement.columns.append(field.column);
            // One flag for each given column: a column the table lacks is left out of the names
            // here and its value out of the bound list below. For a, b, c without b, the text is
            // (a,c) VALUES (?,?), bound to values 0 and 2.
            statement.written.append(hasColumn(field.column));
            if (statement.written.last())
                quoted.append(SqlSession::quoted(field.column));
        }
        statement.sql =
            quoted.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedTable())
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quotedTable(), quoted.join(QLatin1Char(',')),
                           QStringList(quoted.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        lastInsert_ = std::move(statement);
    }
    QVariantList bound;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (lastInsert_.written[i])
            bound.append(values[i].value);
    }
    return sql_.exec(lastInsert_.sql, bound);
}

}  // namespace kestal::schema
