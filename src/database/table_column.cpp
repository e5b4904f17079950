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

bool isMemoType(const QString& declaredType) {
    return declaredType.compare(QStringLiteral("LONGTEXT"), Qt::CaseInsensitive) == 0;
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

bool keepsValuesOf(const TableColumn& column, const QString& storedType) {
    const Affinity stored = affinityOf(storedType);
    switch (column.type) {
        case ColumnType::Integer:
            return stored == Affinity::Integer;
        case ColumnType::Boolean:
            return stored == Affinity::Numeric || stored == Affinity::Integer;
        case ColumnType::Text:
        case ColumnType::Memo:
            break;
    }
    return stored == Affinity::Text;
}

QString repeated(QChar c, int count) {
    return QString(count, c);
}

}  // namespace kestal::schema
