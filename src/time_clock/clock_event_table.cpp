/*
 * Keeps a list of event rows in step with the project's database. An EventTable works on the list
 * that load() fills: an edit goes to the database first and reaches rows_ after it has succeeded.
 * Positions are list indexes, while the statements find a row by its row id. readEventRows and
 * replaceEventRows need no EventTable and open their own connections; after a replacement, a table
 * loaded earlier has to call load() again to see the new rows.
 */
#include "clock_event_table.h"

#include "clock_table_rows.h"
#include "common/number_text.h"
#include "common/project_database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace kestal {

namespace {

const QString kTable = QStringLiteral("\"Events\"");
const QString kCommentColumn = QStringLiteral("Comment");
// Values beyond any field's range are kept beyond it, but within reach of 64-bit arithmetic.
constexpr double kLargestValue = 1e12;

QString quoted(const QString& column) {
    return QLatin1Char('"') + column + QLatin1Char('"');
}

std::optional<qint64> fieldValue(const QVariant& stored) {
    // NULL stays apart from 0, so that an unset field is not written back as a number. The bound
    // comes before the rounding: 300 remains 300 for the range check to refuse, while 1e15 becomes
    // 1e12.
    if (stored.isNull())
        return std::nullopt;
    return roundHalfEven(qBound(-kLargestValue, stored.toDouble(), kLargestValue));
}

QVariant storedValue(const std::optional<qint64>& value) {
    return value ? QVariant(*value) : QVariant();
}

// readRows relies on this column order: the row id at 0, the twelve fields at 1 to 12, the comment
// at 13.
QString selectAllSql() {
    QStringList columns{QStringLiteral("rowid")};
    for (int i = 0; i < kEventFieldCount; ++i)
        columns.append(quoted(eventColumn(static_cast<EventField>(i))));
    columns.append(quoted(kCommentColumn));
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns.join(QLatin1Char(',')), kTable);
}

bool readRows(QSqlDatabase& database, QList<EventRow>& rows, QString* error) {
    QSqlQuery query(database);
    if (!query.exec(selectAllSql())) {
        *error = engineErrorText(query.lastError(), database.databaseName());
        return false;
    }
    while (query.next()) {
        EventRow row;
        row.rowId = query.value(0).toLongLong();
        for (int i = 0; i < kEventFieldCount; ++i)
            row.values[i] = fieldValue(query.value(i + 1));
        row.comment = query.value(kEventFieldCount + 1).toString();
        rows.append(row);
    }
    return true;
}

bool execute(QSqlDatabase& database, const QString& sql, const QVariantList& values, QString* error,
             qint64* insertedRowId = nullptr, qint64* changedRows = nullptr) {
    QSqlQuery query(database);
    if (!query.prepare(sql)) {
        *error = engineErrorText(query.lastError(), database.databaseName());
        return false;
    }
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        *error = engineErrorText(query.lastError(), database.databaseName());
        return false;
    }
    if (insertedRowId)
        *insertedRowId = query.lastInsertId().toLongLong();
    if (changedRows)
        *changedRows = query.numRowsAffected();
    return true;
}

// The fields an event gives, as column names and values.
void givenFields(const DecodedEvent& event, QStringList& columns, QVariantList& values) {
    for (int i = 0; i < kEventFieldCount; ++i) {
        // Names and values are appended in pairs, so the placeholder made for a column meets its
        // own value.
        if (event.values[i]) {
            columns.append(quoted(eventColumn(static_cast<EventField>(i))));
            values.append(*event.values[i]);
        }
    }
}

bool insertRow(QSqlDatabase& database, const QStringList& columns, const QVariantList& values, QString* error,
               qint64* rowId = nullptr) {
    // SQLite does not accept an empty column list in an INSERT, so a row of defaults needs a
    // statement of its own.
    if (columns.isEmpty())
        return execute(database, QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(kTable), {}, error,
                       rowId);
    const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','));
    return execute(
        database,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(kTable, columns.join(QLatin1Char(',')), marks),
        values, error, rowId);
}

// Has to run inside the caller's transaction: it deletes rows before it writes the new ones, and a
// failure halfway returns without restoring them.
bool replaceRows(QSqlDatabase& database, const QList<DecodedEvent>& events, QString* error) {
    QSqlQuery first(database);
    if (!first.exec(QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid LIMIT 1").arg(kTable))) {
        *error = engineErrorText(first.lastError(), database.databaseName());
        return false;
    }
    qint64 kept = 0;
    // An empty table first gets a row of defaults, so the steps below can count on one row to
    // keep.
    if (first.next()) {
        kept = first.value(0).toLongLong();
    } else if (!insertRow(database, {}, {}, error, &kept)) {
        return false;
    }
    // Ends the reading statement before the table it reads is changed.
    first.finish();
    // The kept row is disabled even when events follow; a decoded first event then brings its own
    // Enable. The row's comment stays, as events carry none.
    if (!execute(database, QStringLiteral("DELETE FROM %1 WHERE rowid <> ?").arg(kTable), {kept}, error) ||
        !execute(database, QStringLiteral("UPDATE %1 SET \"Enable\" = 0 WHERE rowid = ?").arg(kTable), {kept},
                 error))
        return false;
    for (qsizetype i = 0; i < events.size(); ++i) {
        QStringList columns;
        QVariantList values;
        givenFields(events[i], columns, values);
        // Further events are inserted in their own order after the kept row, so that reading by
        // row id returns them in that order: with row 5 kept, the next ids are normally 6 and 7.
        if (i > 0) {
            if (!insertRow(database, columns, values, error))
                return false;
            continue;
        }
        // Without columns the UPDATE would have an empty SET list.
        if (columns.isEmpty())
            continue;
        QStringList assignments;
        for (const QString& column : columns)
            assignments.append(column + QStringLiteral(" = ?"));
        // The row id is bound last because its placeholder, in the WHERE clause, comes after those
        // of the assignments.
        values.append(kept);
        if (!execute(database,
                     QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                         .arg(kTable, assignments.join(QLatin1Char(','))),
                     values, error))
            return false;
    }
    return true;
}

}  // namespace

EventTable::EventTable(QString databasePath) : databasePath_(std::move(databasePath)) {}

bool EventTable::load() {
    // Cleared before reading, so a failed load leaves no stale rows behind.
    rows_.clear();
    std::optional<QList<EventRow>> rows = readEventRows(databasePath_, &lastError_);
    if (!rows)
        return false;
    rows_ = std::move(*rows);
    return true;
}

int EventTable::positionOf(qint64 rowId) const {
    return positionOfRowId(rows_, rowId);
}

bool EventTable::write(int position, const QString& column, const QVariant& value) {
    if (position < 0 || position >= size())
        return false;
    return updateClockRowField(databasePath_, QStringLiteral("Events"), column, value, rows_[position].rowId,
                               QStringLiteral("event"), &lastError_);
}

// Takes any value without a range check; uploadEvents is where a row that does not fit is refused.
bool EventTable::setValue(int position, EventField field, std::optional<qint64> value) {
    if (!write(position, eventColumn(field), storedValue(value)))
        return false;
    rows_[position].set(field, value);
    return true;
}

bool EventTable::setComment(int position, const QString& comment) {
    if (!write(position, kCommentColumn, comment))
        return false;
    rows_[position].comment = comment;
    return true;
}

std::optional<int> EventTable::append(std::optional<qint64> room) {
    DatabaseConnection connection(databasePath_);
    if (!connection.isOpen()) {
        lastError_ = connection.errorText();
        return std::nullopt;
    }
    EventRow row;
    row.set(EventField::Room, room);
    // The new row id is written into the row, where later edits and remove() look for it.
    if (!insertRow(connection.database(), {quoted(eventColumn(EventField::Room))}, {storedValue(room)},
                   &lastError_, &row.rowId))
        return std::nullopt;
    rows_.append(row);
    return size() - 1;
}

bool EventTable::remove(int position) {
    if (position < 0 || position >= size())
        return false;
    DatabaseConnection connection(databasePath_);
    if (!connection.isOpen()) {
        lastError_ = connection.errorText();
        return false;
    }
    qint64 changed = 0;
    if (!execute(connection.database(), QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(kTable),
                 {rows_[position].rowId}, &lastError_, nullptr, &changed))
        return false;
    // A count of 0 means the row id is no longer in the database. The row then stays in rows_
    // until the next load().
    if (changed != 1) {
        lastError_ = rowGoneText(QStringLiteral("event"), databasePath_);
        return false;
    }
    // The rows behind this one move up a place, so positions taken earlier no longer fit them.
    rows_.removeAt(position);
    return true;
}

std::optional<QList<EventRow>> readEventRows(const QString& databasePath, QString* error) {
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen()) {
        *error = connection.errorText();
        return std::nullopt;
    }
    QList<EventRow> rows;
    if (!readRows(connection.database(), rows, error))
        return std::nullopt;
    return rows;
}

bool replaceEventRows(const QString& databasePath, const QList<DecodedEvent>& events, QString* error) {
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen()) {
        *error = connection.errorText();
        return false;
    }
    QSqlDatabase& database = connection.database();
    if (!database.transaction()) {
        *error = engineErrorText(database.lastError(), database.databaseName());
        return false;
    }
    // replaceRows has already filled the error text; the rollback brings back the rows it deleted.
    if (!replaceRows(database, events, error)) {
        database.rollback();
        return false;
    }
    // A failed commit is rolled back as well, and its text is fetched before the rollback can
    // change the last error.
    if (!database.commit()) {
        *error = engineErrorText(database.lastError(), database.databaseName());
        database.rollback();
        return false;
    }
    return true;
}

}  // namespace kestal
