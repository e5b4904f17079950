#include "rooms_options_conversion.h"

#include <functional>

namespace kestal::schema {

namespace {

const QString kOptions = QStringLiteral("Options");
const QString kOptions64 = QStringLiteral("Options64");
const QString kTemp = QStringLiteral("Temp");

// How far the migration has come in a stored table, and so what is left of it.
enum class Migration {
    None,          // done, or it cannot run without overwriting a column
    FromTheStart,  // `Options` of another type, no `Options64` or `Temp`
    BeforeRename,  // `Temp` added beside `Options`: copy, then both renames
    AfterRename,   // `Options` renamed to `Options64`: `Temp` still to be renamed
};

using ColumnLookup = std::function<std::optional<StoredColumn>(const QString&)>;

Migration migrationOf(const ColumnLookup& column) {
    const std::optional<StoredColumn> options = column(kOptions);
    const std::optional<StoredColumn> temp = column(kTemp);
    const bool hasOptions64 = column(kOptions64).has_value();
    // An older release appended `Temp` as long text in its own spelling; a `Temp` of another type is
    // another program's column, and its values are its own.
    const bool tempIsLongText = temp && isLongTextSpelling(temp->declaredType);
    if (options) {
        if (isProgramLongText(options->declaredType) || hasOptions64)
            return Migration::None;
        if (!temp)
            return Migration::FromTheStart;
        return tempIsLongText ? Migration::BeforeRename : Migration::None;
    }
    return hasOptions64 && tempIsLongText ? Migration::AfterRename : Migration::None;
}

}  // namespace

QStringList RoomsOptionsConversion::columnsConverted(const StoredSchema& stored, const QString& table) const {
    const Migration migration = migrationOf([&](const QString& name) { return stored.column(table, name); });
    return migration == Migration::None ? QStringList() : QStringList{kOptions};
}

bool RoomsOptionsConversion::run(TableAccess& table) const {
    const Migration migration = migrationOf([&](const QString& name) { return table.column(name); });
    if (migration == Migration::None)
        return true;
    const std::optional<StoredColumn> temp = table.column(kTemp);
    const QString rooms = table.quotedTable();
    SqlSession& sql = table.sql();
    const auto rename = [&](const QString& from, const QString& to) {
        return sql.exec(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                            .arg(rooms, SqlSession::quoted(from), SqlSession::quoted(to)));
    };
    // The renames change only the table's definition; the values move in the table's one row rewrite,
    // with the types of any other conversion.
    bool converted = true;
    if (migration == Migration::FromTheStart)
        converted = sql.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3 DEFAULT ''")
                                 .arg(rooms, SqlSession::quoted(kTemp), declaredType(memoColumn(kTemp))));
    if (converted && migration != Migration::AfterRename) {
        converted = rename(kOptions, kOptions64);
        table.rowRewrite().copy(kOptions64, kOptions);
    }
    converted = converted && rename(kTemp, kOptions);
    if (temp && !isProgramLongText(temp->declaredType))
        table.rowRewrite().retype(kOptions, declaredType(memoColumn(kOptions)));
    table.refreshColumns();
    return converted;
}

}  // namespace kestal::schema
