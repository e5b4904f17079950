#pragma once
// The project's table voltFreePIR: one row per volt-free contact module or PIR sensor, read in stored
// order and written by row id with bound values.
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace kestal::radio {

struct InputModuleRow {
    qint64 rowId = -1;
    QVariant room;     // RoomNumber as stored (may be null)
    QVariant channel;  // ChannelNumber as stored (may be null)
    QString type;
    QString data;
    QString notes;
};

// Every row in stored order; nothing when the table cannot be read.
std::optional<QList<InputModuleRow>> readInputModuleRows(const QString& databasePath);
// Appends a row; its row id, or nothing when the write failed.
std::optional<qint64> addInputModuleRow(const QString& databasePath, const InputModuleRow& row);
// Writes room, channel, type, data and notes of the row with that id; deletes the row with that id.
// False with the reason in `error` when the write was refused or the row is no longer there.
bool storeInputModuleRow(const QString& databasePath, const InputModuleRow& row, QString* error);
bool deleteInputModuleRow(const QString& databasePath, qint64 rowId, QString* error);

}  // namespace kestal::radio
