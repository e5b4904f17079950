#include "stored_schema.h"

namespace kestal::schema {

namespace {

// Columns come as one text per table ("name<US>type<RS>name<US>type..."): a Qt row per column would
// cost more than the rest of a check of a current file.
constexpr QChar kFieldSeparator(0x1F);
constexpr QChar kColumnSeparator(0x1E);

}  // namespace

bool StoredSchema::load(SqlSession& sql) {
    tables_.clear();
    indexTables_.clear();
    indexStoredNames_.clear();
    const auto tables = sql.select(QStringLiteral(
        "SELECT m.name, group_concat(p.name || char(31) || p.type, char(30)) "
        "FROM sqlite_master AS m, pragma_table_info(m.name) AS p WHERE m.type = 'table' GROUP BY m.name"));
    if (!tables)
        return false;
    for (const QVariantList& row : *tables) {
        Table& table = tables_[row[0].toString().toLower()];
        const QString columns = row[1].toString();
        for (QStringView column : QStringView(columns).split(kColumnSeparator)) {
            const qsizetype split = column.indexOf(kFieldSeparator);
            const QString name = column.left(split).toString();
            table.columns.insert(name.toLower(), {name, column.mid(split + 1).toString()});
        }
    }

    const auto indexes =
        sql.select(QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index'"));
    if (!indexes)
        return false;
    for (const QVariantList& row : *indexes) {
        const QString key = row[0].toString().toLower();
        indexTables_.insert(key, row[1].toString().toLower());
        indexStoredNames_.insert(key, row[0].toString());
    }
    return true;
}

void StoredSchema::refreshTable(SqlSession& sql, const QString& table) {
    const auto columns = sql.select(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
    const QString key = table.toLower();
    if (!columns || columns->isEmpty()) {
        tables_.remove(key);
        return;
    }
    Table& entry = tables_[key];
    entry.columns.clear();
    for (const QVariantList& row : *columns) {
        const QString name = row[0].toString();
        entry.columns.insert(name.toLower(), {name, row[1].toString()});
    }
}

const StoredSchema::Table* StoredSchema::find(const QString& table) const {
    const auto it = tables_.constFind(table.toLower());
    return it == tables_.cend() ? nullptr : &it.value();
}

bool StoredSchema::hasTable(const QString& table) const {
    return find(table) != nullptr;
}

bool StoredSchema::hasColumn(const QString& table, const QString& column) const {
    return this->column(table, column).has_value();
}

std::optional<StoredColumn> StoredSchema::column(const QString& table, const QString& column) const {
    const Table* entry = find(table);
    if (!entry)
        return std::nullopt;
    const auto it = entry->columns.constFind(column.toLower());
    if (it == entry->columns.cend())
        return std::nullopt;
    return it.value();
}

QString StoredSchema::indexOf(const QString& table, const QString& index) const {
    const QString key = index.toLower();
    if (indexTables_.value(key) != table.toLower())
        return {};
    return indexStoredNames_.value(key);
}

void StoredSchema::forgetIndex(const QString& index) {
    indexTables_.remove(index.toLower());
    indexStoredNames_.remove(index.toLower());
}

}  // namespace kestal::schema
