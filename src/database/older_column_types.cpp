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
    return sql.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                        .arg(quotedTable, quotedNew, declaredType(column))) &&
           sql.exec(QStringLiteral("UPDATE %1 SET %2 = %3").arg(quotedTable, quotedNew, name)) &&
           sql.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(quotedTable, name)) &&
           sql.exec(
               QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(quotedTable, quotedNew, name));
}

}  // namespace kestal::schema
