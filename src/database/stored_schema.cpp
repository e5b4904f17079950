#include "stored_schema.h"

namespace kestal::schema {

bool StoredSchema::load(SqlSession& sql) {
    tables_.clear();
    indexTables_.clear();
    indexStoredNames_.clear();
    const auto columns = sql.select(QStringLiteral(
        "SELECT m.name, p.name, p.type FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
        "WHERE m.type = 'table' ORDER BY m.name, p.cid"));
    if (!columns)
        return false;
    for (const QVariantList& row : *columns)
        tables_[row[0].toString().toLower()].columns.append({row[1].toString(), row[2].toString()});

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
    const auto columns =
        sql.select(QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"), {table});
    const QString key = table.toLower();
    if (!columns || columns->isEmpty()) {
        tables_.remove(key);
        return;
    }
    Table& entry = tables_[key];
    entry.columns.clear();
    for (const QVariantList& row : *columns)
        entry.columns.append({row[0].toString(), row[1].toString()});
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
    for (const StoredColumn& stored : entry->columns) {
        if (stored.name.compare(column, Qt::CaseInsensitive) == 0)
            return stored;
    }
    return std::nullopt;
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
