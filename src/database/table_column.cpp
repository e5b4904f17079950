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

QString repeated(QChar c, int count) {
    return QString(count, c);
}

}  // namespace kestal::schema
