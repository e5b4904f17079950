#pragma once
// Columns of the project tables and the SQLite types that keep their values as the columns always kept
// them: whole numbers as numbers, yes/no as 0/1, and text (hex images, numbers written as text with
// their blank) exactly as written.
#include <QList>
#include <QString>
#include <QVariant>

namespace kestal::schema {

enum class ColumnType { Integer, Boolean, Text, Memo };

struct TableColumn {
    QString name;
    ColumnType type = ColumnType::Text;
    int size = 0;  // at most this many characters, Text only
};

inline TableColumn integerColumn(const QString& name) {
    return {name, ColumnType::Integer, 0};
}
inline TableColumn booleanColumn(const QString& name) {
    return {name, ColumnType::Boolean, 0};
}
inline TableColumn textColumn(const QString& name, int size) {
    return {name, ColumnType::Text, size};
}
inline TableColumn memoColumn(const QString& name) {
    return {name, ColumnType::Memo, 0};
}

// INTEGER, BOOLEAN (numeric affinity, holds 0/1), VARCHAR(n), or LONGTEXT for long text: text affinity,
// and told apart from VARCHAR(n) by its name. (A name such as MEMO would get numeric affinity and turn a
// map of "0" characters into the number 0.)
QString declaredType(const TableColumn& column);
bool isMemoType(const QString& declaredType);
// Whether a column the file declares as `storedType` keeps the column's values as the program writes
// and reads them: the engine converts a value by the declared type's affinity, and the windows tell
// number columns by it. Whole numbers need integer affinity, yes/no numeric or integer affinity (which
// keep 0/1 alike), texts text affinity; sizes do not count, as the engine ignores them.
bool keepsValuesOf(const TableColumn& column, const QString& storedType);

// One value of a row to write: the column's name and the value as it is written (text or number); the
// column's type converts it, as it always did.
struct FieldValue {
    QString column;
    QVariant value;
};
using RowValues = QList<FieldValue>;

// A zero-length text, written as such and not as Null.
inline QString emptyText() {
    return QStringLiteral("");
}

// A text of `count` copies of `c`, such as an empty hex image.
QString repeated(QChar c, int count);

}  // namespace kestal::schema
