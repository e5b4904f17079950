#include "table_column.h"

namespace kestal::schema {

QString declaredType(const TableColumn& column) {
    switch (column.type) {
        case ColumnType::Integer:
            return QStringLiteral("INTEGER");
        case ColumnType::Boolean:
            return QStringLiteral("BOOLEAN");
        case ColumnType::Text:
            return QStringLiteral("VARCHAR(%1)").arg(column.size);
        case ColumnType::Memo:
            break;
    }
    return QStringLiteral("LONGTEXT");
}

namespace {

// The declared type's name without its size: "MEMO (1050)" is MEMO.
QString typeName(const QString& declaredType) {
    return declaredType.section(QLatin1Char('('), 0, 0).trimmed();
}

const QLatin1String kProgramLongText("LONGTEXT");

struct LongTextSpelling {
    QLatin1String name;  // empty: no type at all
    StoredTypeVerdict verdict;
};

// Every spelling of long text the releases declared, and what the upgrade does with a long-text column of
// the program's so declared: kept where the engine keeps text as written (text affinity), given the
// program's type where it turns text that looks like a number into one (MEMO) or where the windows could
// not tell it for text (no type).
const QList<LongTextSpelling>& longTextSpellings() {
    static const QList<LongTextSpelling> spellings = {
        {kProgramLongText, StoredTypeVerdict::Kept},
        {QLatin1String("TEXT"), StoredTypeVerdict::Kept},
        {QLatin1String("MEMO"), StoredTypeVerdict::Converted},
        {QLatin1String(""), StoredTypeVerdict::Converted},
    };
    return spellings;
}

const LongTextSpelling* longTextSpelling(const QString& declaredType) {
    const QString name = typeName(declaredType);
    for (const LongTextSpelling& spelling : longTextSpellings()) {
        if (name.compare(spelling.name, Qt::CaseInsensitive) == 0)
            return &spelling;
    }
    return nullptr;
}

}  // namespace

bool isProgramLongText(const QString& declaredType) {
    return typeName(declaredType).compare(kProgramLongText, Qt::CaseInsensitive) == 0;
}

bool isLongTextSpelling(const QString& declaredType) {
    return longTextSpelling(declaredType) != nullptr;
}

namespace {

enum class Affinity { Integer, Text, Blob, Real, Numeric };

// The engine's rules, in its order: the first name part found decides.
Affinity affinityOf(const QString& declaredType) {
    const auto has = [&declaredType](const char* part) {
        return declaredType.contains(QLatin1String(part), Qt::CaseInsensitive);
    };
    if (has("INT"))
        return Affinity::Integer;
    if (has("CHAR") || has("CLOB") || has("TEXT"))
        return Affinity::Text;
    if (has("BLOB") || declaredType.trimmed().isEmpty())
        return Affinity::Blob;
    if (has("REAL") || has("FLOA") || has("DOUB"))
        return Affinity::Real;
    return Affinity::Numeric;
}

}  // namespace

namespace {

struct TypeRule {
    QList<ColumnType> programTypes;  // the program's column types the rule is for
    // The stored type: this older name exactly (letter case aside), else any type of this affinity.
    QLatin1String olderName;
    Affinity affinity;
    StoredTypeVerdict verdict;
};

constexpr auto kWholeNumber = ColumnType::Integer;
constexpr auto kKept = StoredTypeVerdict::Kept;

// In order: the first rule that matches decides; a type no rule matches is refused.
const QList<TypeRule>& typeRules() {
    static const QList<TypeRule> rules = {
        {{kWholeNumber}, QLatin1String("LONG"), Affinity::Numeric, kKept},
        {{kWholeNumber}, QLatin1String("SHORT"), Affinity::Numeric, kKept},
        {{kWholeNumber}, QLatin1String("BIT"), Affinity::Numeric, kKept},
        {{kWholeNumber}, QLatin1String("YESNO"), Affinity::Numeric, kKept},
        {{kWholeNumber}, QLatin1String("BOOLEAN"), Affinity::Numeric, kKept},
        {{kWholeNumber}, {}, Affinity::Integer, kKept},
        {{kWholeNumber}, {}, Affinity::Real, kKept},
        {{ColumnType::Boolean}, {}, Affinity::Integer, kKept},
        {{ColumnType::Boolean}, {}, Affinity::Numeric, kKept},
        {{ColumnType::Text, ColumnType::Memo}, {}, Affinity::Text, kKept},
    };
    return rules;
}

}  // namespace

bool isNumberType(const QString& declaredType) {
    const Affinity affinity = affinityOf(declaredType);
    return affinity == Affinity::Integer || affinity == Affinity::Real || affinity == Affinity::Numeric;
}

StoredTypeVerdict storedTypeVerdict(const TableColumn& column, const QString& storedType) {
    // Long text in a spelling of the releases: a long-text column is kept or converted as its spelling
    // says, and so is a short one an older release declared as long text (by a name: no type never
    // stood for short text).
    if (const LongTextSpelling* spelling = longTextSpelling(storedType)) {
        if (column.type == ColumnType::Memo || (column.type == ColumnType::Text && !spelling->name.isEmpty()))
            return spelling->verdict;
    }
    const Affinity affinity = affinityOf(storedType);
    const QString name = typeName(storedType);
    for (const TypeRule& rule : typeRules()) {
        if (!rule.programTypes.contains(column.type))
            continue;
        const bool matches = rule.olderName.isEmpty()
                                 ? affinity == rule.affinity
                                 : name.compare(rule.olderName, Qt::CaseInsensitive) == 0;
        if (matches)
            return rule.verdict;
    }
    return StoredTypeVerdict::Refused;
}

QString repeated(QChar c, int count) {
    return QString(count, c);
}

}  // namespace kestal::schema
