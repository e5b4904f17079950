#pragma once
// Rows of the time clock's tables as its editors keep them: in stored order (row id), found by row id,
// and written one field at a time by row id with a bound value.
#include <QList>
#include <QString>
#include <QVariant>

namespace kestal {

// The position of the row with that row id, or -1.
template <class Row>
int positionOfRowId(const QList<Row>& rows, qint64 rowId) {
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].rowId == rowId)
            return i;
    }
    return -1;
}

// Sets `column` of the row with that row id in `table` (both from the caller's fixed names). False,
// with the reason in `error`, when nothing was written: the engine refused it, or the row, which is
// `noun` to the user ("event"), is no longer there.
bool updateClockRowField(const QString& databasePath, const QString& table, const QString& column,
                         const QVariant& value, qint64 rowId, const QString& noun, QString* error);

}  // namespace kestal
