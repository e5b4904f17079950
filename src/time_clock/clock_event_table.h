#pragma once
// The project's table Events as the time clock's editor and transfers use it. The table has no key and
// no order column: rows are taken in their stored order (row id) and never sorted. Every statement has
// bound values; the column names are the fixed list of clock_event_record.h.
#include "clock_event_record.h"

#include <QList>
#include <QString>
#include <optional>

namespace kestal {

class EventTable {
  public:
    explicit EventTable(QString databasePath);

    // Reads every row again. False (rows left empty) when the table cannot be read.
    bool load();
    const QList<EventRow>& rows() const { return rows_; }
    int size() const { return static_cast<int>(rows_.size()); }
    // The position of the row with that row id, or -1.
    int positionOf(qint64 rowId) const;

    // Each edit is written at once; false (the row as it was) when the write failed.
    bool setValue(int position, EventField field, std::optional<qint64> value);
    bool setComment(int position, const QString& comment);
    // Appends a row that holds only its room; returns its position.
    std::optional<int> append(std::optional<qint64> room);
    bool remove(int position);

    QString lastError() const { return lastError_; }

  private:
    bool write(int position, const QString& column, const QVariant& value);

    QString databasePath_;
    QList<EventRow> rows_;
    QString lastError_;
};

// Every row of the project's table, in stored order; nullopt with the engine's text in `error`.
std::optional<QList<EventRow>> readEventRows(const QString& databasePath, QString* error);

// Puts downloaded events in place of the table's rows, all or nothing: the first row in stored order
// stays, disabled, and takes the first event's fields (those an event leaves out keep their values);
// every further event becomes a new row; every other row goes. With no event the table holds that one
// disabled row. False, with the engine's text in `error`, when nothing was changed.
bool replaceEventRows(const QString& databasePath, const QList<DecodedEvent>& events, QString* error);

}  // namespace kestal
