#include "stored_schema.h"

#include <QVarLengthArray>
#include <array>
#include <utility>

namespace kestal::schema {

namespace {

constexpr qsizetype kShortName = 64;

bool isAscii(QStringView text) {
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

constexpr char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Each ASCII character in lower case. Every table and column name of a file is hashed as the file is
// read, a character at a time: a look-up instead of comparisons with the range of capitals.
constexpr std::array<char16_t, 0x80> kAsciiLower = [] {
    std::array<char16_t, 0x80> lower{};
    for (char16_t c = 0; c < 0x80; ++c)
        lower[c] = asciiLower(c);
    return lower;
}();

// Columns come as one text per table ("name<US>type<RS>name<US>type..."): a Qt row per column would
// cost more than the rest of a check of a current file.
constexpr QChar kFieldSeparator(0x1F);
constexpr QChar kColumnSeparator(0x1E);
const QString kListedColumns = QStringLiteral("group_concat(p.name || char(31) || p.type, char(30))");
// The same of the columns a table's rows store, and the names of its generated ones (hidden from the
// ordinary listing, yet they take a name as any column does), joined as the columns are.
const QString kStoredAndGeneratedColumns = QStringLiteral(
    "group_concat(CASE WHEN p.hidden = 0 THEN p.name || char(31) || p.type END, char(30)), "
    "group_concat(CASE WHEN p.hidden <> 0 THEN p.name END, char(30))");
// The columns the engine makes the row id: the one column of a table's primary key when the engine made
// no index for that key (a key of another type, or one declared DESC, gets one).
const QString kRowIdColumns = QStringLiteral(
    "SELECT m.name, p.name FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
    "WHERE m.type = 'table' AND p.pk = 1 "
    "AND NOT EXISTS (SELECT 1 FROM pragma_table_info(m.name) AS k WHERE k.pk > 1) "
    "AND NOT EXISTS (SELECT 1 FROM pragma_index_list(m.name) AS i WHERE i.origin = 'pk')");

}  // namespace

// Names in ASCII (all the project's) are lowered character by character; any other goes through
// QString::toLower, so both ways match exactly the names equal in lower case.
bool operator==(const CaselessName& a, const CaselessName& b) {
    if (!isAscii(a.name_) || !isAscii(b.name_))
        return a.name_.toString().toLower() == b.name_.toString().toLower();
    if (a.name_.size() != b.name_.size())
        return false;
    for (qsizetype i = 0; i < a.name_.size(); ++i) {
        if (asciiLower(a.name_[i].unicode()) != asciiLower(b.name_[i].unicode()))
            return false;
    }
    return true;
}

size_t qHash(const CaselessName& key, size_t seed) {
    const qsizetype size = key.name_.size();
    const char16_t* chars = key.name_.utf16();
    QVarLengthArray<char16_t, kShortName> lower(size);
    char16_t* out = lower.data();
    char16_t seen = 0;  // every character's bits: an ASCII name has none above the lowest seven
    for (qsizetype i = 0; i < size; ++i) {
        seen |= chars[i];
        out[i] = kAsciiLower[chars[i] & 0x7F];
    }
    if (seen >= 0x80)
        return qHash(key.name_.toString().toLower(), seed);
    return qHash(QStringView(out, size), seed);
}

void StoredSchema::keep(QString name, QString columns) {
    Table table{std::move(name), std::move(columns), {}};
    const QList<QStringView> listed = QStringView(table.listed).split(kColumnSeparator);
    table.columns.reserve(listed.size());
    for (QStringView column : listed) {
        const qsizetype split = column.indexOf(kFieldSeparator);
        const QStringView columnName = column.left(split);
        table.columns.insert(CaselessName(columnName), {columnName, column.mid(split + 1)});
    }
    // Removed first: a key left in place would point into the name of the table it replaces.
    const CaselessName key(table.name);
    tables_.remove(key);
    tables_.insert(key, std::move(table));
}

bool StoredSchema::load(SqlSession& sql) {
    tables_.clear();
    tablesWithoutRowIds_.clear();
    generatedColumns_.clear();
    views_.clear();
    rowIdColumns_.clear();
    indexTables_.clear();
    indexStoredNames_.clear();
    const auto tables = sql.select(QStringLiteral("SELECT m.name, %1 FROM sqlite_master AS m, "
                                                  "pragma_table_xinfo(m.name) AS p WHERE m.type = 'table' "
                                                  "GROUP BY m.name")
                                       .arg(kStoredAndGeneratedColumns));
    if (!tables)
        return false;
    tables_.reserve(tables->size());
    for (const QVariantList& row : *tables) {
        if (!row[2].isNull())
            generatedColumns_.insert(row[0].toString().toLower(),
                                     row[2].toString().toLower().split(kColumnSeparator));
        keep(row[0].toString(), row[1].toString());
    }

    const auto withoutRowIds = sql.select(
        QStringLiteral("SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'table' AND wr"));
    if (!withoutRowIds)
        return false;
    for (const QVariantList& row : *withoutRowIds)
        tablesWithoutRowIds_.insert(row[0].toString().toLower());

    const auto rowIdColumns = sql.select(kRowIdColumns);
    if (!rowIdColumns)
        return false;
    for (const QVariantList& row : *rowIdColumns)
        rowIdColumns_.insert(row[0].toString().toLower(), row[1].toString());

    const auto indexes = sql.select(
        QStringLiteral("SELECT name, tbl_name, type FROM sqlite_master WHERE type IN ('index', 'view')"));
    if (!indexes)
        return false;
    for (const QVariantList& row : *indexes) {
        const QString key = row[0].toString().toLower();
        if (row[2].toString() == QLatin1String("view")) {
            views_.insert(key);
            continue;
        }
        indexTables_.insert(key, row[1].toString().toLower());
        indexStoredNames_.insert(key, row[0].toString());
    }
    return true;
}

void StoredSchema::refreshTable(SqlSession& sql, const QString& table) {
    const auto columns =
        sql.select(QStringLiteral("SELECT %1 FROM pragma_table_info(?) AS p").arg(kListedColumns), {table});
    if (!columns || columns->isEmpty() || columns->first().first().isNull()) {
        tables_.remove(CaselessName(table));
        return;
    }
    const Table* stored = find(table);
    keep(stored ? stored->name : table, columns->first().first().toString());
}

const StoredSchema::Table* StoredSchema::find(const QString& table) const {
    const auto it = tables_.constFind(CaselessName(table));
    return it == tables_.cend() ? nullptr : &it.value();
}

bool StoredSchema::hasTable(const QString& table) const {
    return find(table) != nullptr;
}

bool StoredSchema::hasRowIds(const QString& table) const {
    return !tablesWithoutRowIds_.contains(table.toLower());
}

bool StoredSchema::hasGeneratedColumn(const QString& table, const QString& column) const {
    return generatedColumns_.value(table.toLower()).contains(column.toLower());
}

bool StoredSchema::hasColumn(const QString& table, const QString& column) const {
    const Table* entry = find(table);
    return entry && entry->columns.contains(CaselessName(column));
}

std::optional<StoredColumn> StoredSchema::column(const QString& table, const QString& column) const {
    const Table* entry = find(table);
    if (!entry)
        return std::nullopt;
    const auto it = entry->columns.constFind(CaselessName(column));
    if (it == entry->columns.cend())
        return std::nullopt;
    return StoredColumn{it->first.toString(), it->second.toString()};
}

bool StoredSchema::isView(const QString& table) const {
    return views_.contains(table.toLower());
}

std::optional<QString> StoredSchema::rowIdColumn(const QString& table) const {
    const auto it = rowIdColumns_.constFind(table.toLower());
    if (it == rowIdColumns_.cend())
        return std::nullopt;
    return *it;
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
