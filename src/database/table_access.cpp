#include "table_schema.h"

#include <QStringList>

namespace kestal::schema {

std::optional<int> TableAccess::rowCount() {
    const auto rows = sql_.select(QStringLiteral("SELECT count(*) FROM ") + quotedTable());
    if (!rows || rows->isEmpty())
        return std::nullopt;
    return rows->first().first().toInt();
}

bool TableAccess::insertRow(const RowValues& values) {
    QStringList columns;
    QStringList marks;
    QVariantList bound;
    for (const FieldValue& field : values) {
        if (!hasColumn(field.column))
            continue;
        columns.append(SqlSession::quoted(field.column));
        marks.append(QStringLiteral("?"));
        bound.append(field.value);
    }
    if (columns.isEmpty())
        return sql_.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedTable()));
    return sql_.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(quotedTable(), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     bound);
}

}  // namespace kestal::schema
