#include "older_column_types.h"

namespace kestal::schema {

QStringList OlderColumnTypes::columnsConverted(const StoredSchema& stored, const QString& table) const {
    QStringList converted;
    for (const TableColumn& column : columns_) {
        const std::optional<StoredColumn> found = stored.column(table, column.name);
        if (found && storedTypeVerdict(column, found->declaredType) == StoredTypeVerdict::Converted)
            converted.append(column.name);
    }
    return converted;
}

bool OlderColumnTypes::run(TableAccess& table) const {
    for (const TableColumn& column : columns_) {
        const std::optional<StoredColumn> found = table.column(column.name);
        if (!found || storedTypeVerdict(column, found->declaredType) != StoredTypeVerdict::Converted)
            continue;
        const bool converted = convert(table, column, found->name);
        table.refreshColumns();
        if (!converted)
            return false;
    }
    return true;
}

namespace {

// The statements that made the indexes of `table` over `column`: the engine drops no column an index
// holds, so they are dropped first and made again over the new column.
std::optional<QStringList> indexesOver(SqlSession& sql, const QString& table, const QString& column) {
    const auto rows = sql.select(
        QStringLiteral("SELECT m.name, m.sql FROM sqlite_master AS m, pragma_index_xinfo(m.name) AS x "
                       "WHERE m.type = 'index' AND m.sql IS NOT NULL AND m.tbl_name = ? COLLATE NOCASE "
                       "AND x.name = ? COLLATE NOCASE GROUP BY m.name"),
        {table, column});
    if (!rows)
        return std::nullopt;
    QStringList made;
    for (const QVariantList& row : *rows) {
        if (!sql.exec(QStringLiteral("DROP INDEX %1").arg(SqlSession::quoted(row[0].toString()))))
            return std::nullopt;
        made.append(row[1].toString());
    }
    return made;
}

}  // namespace

bool OlderColumnTypes::convert(TableAccess& table, const TableColumn& column,
                               const QString& storedName) const {
    // A name the table does not hold, for the new column until it takes the old one's.
    QString newName = storedName + QStringLiteral(" converted");
    while (table.hasColumn(newName))
        newName += QLatin1Char('_');
    const QString name = SqlSession::quoted(storedName);
    const QString quotedNew = SqlSession::quoted(newName);
    const QString quotedTable = table.quotedTable();
    SqlSession& sql = table.sql();
    const std::optional<QStringList> indexes = indexesOver(sql, table.table(), storedName);
    if (!indexes)
        return false;
    const bool converted =
        sql.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                     .arg(quotedTable, quotedNew, declaredType(column))) &&
        sql.exec(QStringLiteral("UPDATE %1 SET %2 = %3").arg(quotedTable, quotedNew, name)) &&
        sql.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(quotedTable, name)) &&
        sql.exec(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(quotedTable, quotedNew, name));
    if (!converted)
        return false;
    for (const QString& index : *indexes) {
        if (!sql.exec(index))
            return false;
    }
    return true;
}

}  // namespace kestal::schema
