#include "rooms_options_conversion.h"

namespace kestal::schema {

bool RoomsOptionsConversion::run(TableAccess& table) const {
    const auto options = table.column(QStringLiteral("Options"));
    if (!options || isMemoType(options->declaredType))
        return true;
    if (table.hasColumn(QStringLiteral("Options64")) || table.hasColumn(QStringLiteral("Temp")))
        return true;
    const QString rooms = table.quotedTable();
    SqlSession& sql = table.sql();
    const bool converted =
        sql.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN \"Temp\" %2 DEFAULT ''")
                     .arg(rooms, declaredType(memoColumn(QStringLiteral("Temp"))))) &&
        sql.exec(QStringLiteral("UPDATE %1 SET \"Temp\" = \"Options\"").arg(rooms)) &&
        sql.exec(QStringLiteral("ALTER TABLE %1 RENAME COLUMN \"Options\" TO \"Options64\"").arg(rooms)) &&
        sql.exec(QStringLiteral("ALTER TABLE %1 RENAME COLUMN \"Temp\" TO \"Options\"").arg(rooms));
    table.refreshColumns();
    return converted;
}

}  // namespace kestal::schema
