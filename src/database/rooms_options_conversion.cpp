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
    // Said to the table's rebuild, which makes the whole migration in its one pass over the rooms: the
    // columns are not renamed in place, so a view, trigger or index of the user's over `Options` still
    // names the column that holds the options.
    RowRewrite& rewrite = table.rowRewrite();
    const QString longText = declaredType(memoColumn(kOptions));
    if (migration != Migration::AfterRename)
        rewrite.rename(kOptions, kOptions64);
    if (migration == Migration::FromTheStart) {
        rewrite.add({kOptions, longText, QStringLiteral("''")});
    } else {
        rewrite.rename(kTemp, kOptions);
        if (!isProgramLongText(table.column(kTemp)->declaredType))
            rewrite.retype(kTemp, longText);
    }
    if (migration != Migration::AfterRename)
        rewrite.copy(kOptions, kOptions);
    return true;
}

}  // namespace kestal::schema
