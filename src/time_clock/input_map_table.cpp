/*
 * Reads the project's input maps into memory and writes changes back one field or one batch at a
 * time. The class keeps the rows of its last load and addresses them by position, turning a
 * position into a row id for each write. A setter changes the database first and the copy in
 * memory afterwards. The two free functions do not use the class and open a connection of their
 * own on each call.
 */
#include "input_map_table.h"

#include "clock_table_rows.h"
#include "common/project_database.h"
#include "database/sql_session.h"

namespace kestal {

namespace {

using schema::SqlSession;

const QString kTable = QStringLiteral("TZ4Map");
const QString kMapDataColumn = QStringLiteral("MapData");
const QString kCommentColumn = QStringLiteral("Comment");

}  // namespace

InputMapTable::InputMapTable(QString databasePath) : databasePath_(std::move(databasePath)) {}

bool InputMapTable::load() {
    // Cleared before reading, so a failed load leaves no rows; positions from an earlier load
    // should not be kept across this call.
    rows_.clear();
    std::optional<QList<InputMapRow>> rows = readInputMapRows(databasePath_, &lastError_);
    if (!rows)
        return false;
    rows_ = std::move(*rows);
    return true;
}

int InputMapTable::positionOf(qint64 rowId) const {
    return positionOfRowId(rows_, rowId);
}

bool InputMapTable::write(int position, const QString& column, const QString& value) {
    // Before the first load there are no rows, so every position is refused here without touching
    // the database.
    if (position < 0 || position >= size())
        return false;
    return updateClockRowField(databasePath_, kTable, column, value, rows_[position].rowId,
                               QStringLiteral("input map entry"), &lastError_);
}

bool InputMapTable::setMapData(int position, const QString& text) {
    if (!write(position, kMapDataColumn, text))
        return false;
    // Reached only after the database took the value, so memory and table stay in step when a
    // write fails.
    rows_[position].mapData = text;
    return true;
}

bool InputMapTable::setComment(int position, const QString& comment) {
    if (!write(position, kCommentColumn, comment))
        return false;
    rows_[position].comment = comment;
    return true;
}

std::optional<QList<InputMapRow>> readInputMapRows(const QString& databasePath, QString* error) {
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen()) {
        *error = connection.errorText();
        return std::nullopt;
    }
    // The session uses the connection's database, so the connection is declared first and
    // destroyed last.
    SqlSession session(connection.database());
    // The order by rowid makes the position in the list the map's number, and the column order
    // must match the indexes 0 to 3 used below.
    const std::optional<QList<QVariantList>> selected = session.select(
        QStringLiteral("SELECT rowid, \"MapNum\", \"MapData\", \"Comment\" FROM \"TZ4Map\" ORDER BY rowid"));
    if (!selected) {
        *error = session.lastError();
        return std::nullopt;
    }
    QList<InputMapRow> rows;
    rows.reserve(selected->size());
    for (const QVariantList& values : *selected)
        rows.append({values[0].toLongLong(), values[1], values[2].toString(), values[3].toString()});
    return rows;
}

bool storeInputMapTexts(const QString& databasePath, const QList<std::pair<qint64, QString>>& texts,
                        QString* error) {
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen()) {
        *error = connection.errorText();
        return false;
    }
    SqlSession session(connection.database());
    const QString update = QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                               .arg(SqlSession::quoted(kTable), SqlSession::quoted(kMapDataColumn));
    // Returning false at the first row that fails reports the failure to the savepoint, which
    // keeps the batch all or nothing. An empty batch counts as stored.
    const bool stored = session.inSavepoint([&] {
        for (const auto& [rowId, text] : texts) {
            if (!session.storeRow(update, {text, rowId}, QStringLiteral("input map entry")))
                return false;
        }
        return true;
    });
    if (!stored)
        *error = session.lastError();
    return stored;
}

}  // namespace kestal
