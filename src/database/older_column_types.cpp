/*
 * Matches each of the program's columns with the one the file holds and picks those whose stored
 * type is to be converted, either to name them from a schema or to retype them in the table's row
 * rewrite.
 */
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
        // A column the file lacks is passed over; making it is not this step's work.
        const std::optional<StoredColumn> found = table.column(column.name);
        // From here the column goes by the name the table reports, not the program's spelling.
        if (found && !table.rowRewrite().changes(found->name) &&
            storedTypeVerdict(column, found->declaredType) == StoredTypeVerdict::Converted)
            table.rowRewrite().retype(found->name, declaredType(column));
    }
    return true;
}

}  // namespace kestal::schema
