#include "stored_schema.h"

#include <QVarLengthArray>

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

char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Columns come as one text per table ("name<US>type<RS>name<US>type..."): a Qt row per column would
// cost more than the rest of a check of a current file.
constexpr QChar kFieldSeparator(0x1F);
constexpr QChar kColumnSeparator(0x1E);

// The declared types of a file repeat (a handful for hundreds of columns): each of the first few is
// made once and shared, the rest as they come.
class DeclaredTypes {
  public:
    QString operator()(QStringView type) {
        for (const QString& known : known_) {
            if (known == type)
                return known;
        }
        QString made = type.toString();
        if (known_.size() < kKept)
            known_.append(made);
        return made;
    }

  private:
    static constexpr qsizetype kKept = 16;
    QList<QString> known_;
};

}  // namespace

// Names in ASCII (all the project's) are lowered character by character; any other goes through
// QString::toLower, so both ways match exactly the names equal in lower case.
bool operator==(const CaselessName& a, const CaselessName& b) {
    if (a.name_.size() != b.name_.size() || !isAscii(a.name_) || !isAscii(b.name_))
        return a.name_.toLower() == b.name_.toLower();
    for (qsizetype i = 0; i < a.name_.size(); ++i) {
        if (asciiLower(a.name_[i].unicode()) != asciiLower(b.name_[i].unicode()))
            return false;
    }
    return true;
}

size_t qHash(const CaselessName& key, size_t seed) {
    if (!isAscii(key.name_))
        return qHash(key.name_.toLower(), seed);
    QVarLengthArray<char16_t, kShortName> lower(key.name_.size());
    for (qsizetype i = 0; i < key.name_.size(); ++i)
        lower[i] = asciiLower(key.name_[i].unicode());
    return qHash(QStringView(lower.data(), lower.size()), seed);
}

bool StoredSchema::load(SqlSession& sql) {
    tables_.clear();
    indexTables_.clear();
    indexStoredNames_.clear();
    const auto tables = sql.select(QStringLiteral(
        "SELECT m.name, group_concat(p.name || char(31) || p.type, char(30)) "
        "FROM sqlite_master AS m, pragma_table_info(m.name) AS p WHERE m.type = 'table' GROUP BY m.name"));
    if (!tables)
        return false;
    DeclaredTypes declaredTypes;
    for (const QVariantList& row : *tables) {
        Table& table = tables_[CaselessName(row[0].toString())];
        const QString columns = row[1].toString();
        const QList<QStringView> listed = QStringView(columns).split(kColumnSeparator);
        table.columns.reserve(table.columns.size() + listed.size());
        for (QStringView column : listed) {
            const qsizetype split = column.indexOf(kFieldSeparator);
            const QString name = column.left(split).toString();
            table.columns.insert(CaselessName(name), {name, declaredTypes(column.mid(split + 1))});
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
    const CaselessName key(table);
    if (!columns || columns->isEmpty()) {
        tables_.remove(key);
        return;
    }
    Table& entry = tables_[key];
    entry.columns.clear();
    for (const QVariantList& row : *columns) {
        const QString name = row[0].toString();
        entry.columns.insert(CaselessName(name), {name, row[1].toString()});
    }
}

const StoredSchema::Table* StoredSchema::find(const QString& table) const {
    const auto it = tables_.constFind(CaselessName(table));
    return it == tables_.cend() ? nullptr : &it.value();
}

bool StoredSchema::hasTable(const QString& table) const {
    return find(table) != nullptr;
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
