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
// Whether a stored column is long text in the program's own spelling (LONGTEXT, letter case and a size
// aside).
bool isProgramLongText(const QString& declaredType);
// Whether a stored column is long text in any spelling a release of the program declared it with: its
// own LONGTEXT, or an older release's TEXT, MEMO or no type at all (letter case and a size aside). The
// check made before the upgrade and the upgrade read this one list (storedTypeVerdict of a long-text
// column, and the half-done migration of the room options).
bool isLongTextSpelling(const QString& declaredType);

// Whether a stored column keeps numbers (integer, real or numeric affinity): a number column of the
// program's in every spelling the upgrade keeps (INTEGER, LONG, SHORT, BIT, YESNO, BOOLEAN, REAL, ...).
// The windows take what is typed into it as a number.
bool isNumberType(const QString& declaredType);

// What the upgrade does with a column of the program's that the file declares as `storedType`. One
// table of rules decides it, read both by the check made before the upgrade and by the upgrade itself,
// so that a file is let through exactly when the upgrade can keep it.
enum class StoredTypeVerdict {
    // Kept as it is: the engine keeps the column's values as the program writes and reads them. Whole
    // numbers need integer affinity (or a real one, which holds every whole number exactly and which the
    // seeding reads as such), yes/no numeric or integer affinity (which keep 0/1 alike), texts text
    // affinity; sizes do not count, as the engine ignores them. The older releases' names for whole
    // numbers (LONG, SHORT, BIT, YESNO, BOOLEAN) have numeric affinity and keep them alike.
    Kept,
    // An older release's spelling of long text (isLongTextSpelling) the engine would turn values into
    // others by (MEMO, numeric affinity), or one that says no type at all for a long-text column: the
    // upgrade gives the column the program's type, values and all.
    Converted,
    // Neither: the program cannot keep the file's values in such a column.
    Refused,
};
StoredTypeVerdict storedTypeVerdict(const TableColumn& column, const QString& storedType);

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
