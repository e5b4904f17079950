/*
 * Reads, adds, updates and deletes rows of one table, each call opening its own connection on the
 * given path and running its SQL through a session on it, so nothing is kept between calls. The
 * rowid ties the calls together: a read hands it out with each row, an insert returns it, and
 * update and delete find their row by it.
 */
#include "input_module_table.h"

#include "common/project_database.h"
#include "database/sql_session.h"

namespace kestal::radio {

namespace {

using schema::SqlSession;

const QString kRowNoun = QStringLiteral("input module");

// The order here must match the column lists of the INSERT and the UPDATE, since values are bound
// by position. The row id is left out: an insert has none yet, and an update appends it.
QVariantList fieldValues(const InputModuleRow& row) {
    return {row.room, row.channel, row.type, row.data, row.notes};
}

}  // namespace

std::optional<QList<InputModuleRow>> readInputModuleRows(const QString& databasePath) {
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen())
        return std::nullopt;
    SqlSession session(connection.database());
    const std::optional<QList<QVariantList>> selected =
        session.select(QStringLiteral("SELECT rowid, \"RoomNumber\", \"ChannelNumber\", \"type\", \"data\", "
                                      "\"notes\" FROM \"voltFreePIR\" ORDER BY rowid"));
    if (!selected)
        return std::nullopt;
    QList<InputModuleRow> rows;
    rows.reserve(selected->size());
    // The values are taken in the order of the SELECT, with the rowid at 0. Room and channel stay
    // variants so that a null can still be told from 0, which moduleListLine depends on.
    for (const QVariantList& values : *selected)
        rows.append({values[0].toLongLong(), values[1], values[2], values[3].toString(), values[4].toString(),
                     values[5].toString()});
    return rows;
}

std::optional<qint64> addInputModuleRow(const QString& databasePath, const InputModuleRow& row) {
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen())
        return std::nullopt;
    SqlSession session(connection.database());
    if (!session.exec(
            QStringLiteral("INSERT INTO \"voltFreePIR\" (\"RoomNumber\", \"ChannelNumber\", \"type\", "
                           "\"data\", \"notes\") VALUES (?, ?, ?, ?, ?)"),
            fieldValues(row)))
        return std::nullopt;
    // SQLite keeps this id per connection, so it must be asked on the connection that did the
    // insert, before another insert runs there.
    const std::optional<QList<QVariantList>> id =
        session.select(QStringLiteral("SELECT last_insert_rowid()"));
    if (!id || id->isEmpty())
        return std::nullopt;
    return id->first().first().toLongLong();
}

bool storeInputModuleRow(const QString& databasePath, const InputModuleRow& row, QString* error) {
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen()) {
        *error = connection.errorText();
        return false;
    }
    SqlSession session(connection.database());
    QVariantList values = fieldValues(row);
    // The id comes sixth, for the placeholder in the WHERE clause.
    values.append(row.rowId);
    if (session.storeRow(
            QStringLiteral("UPDATE \"voltFreePIR\" SET \"RoomNumber\" = ?, \"ChannelNumber\" = ?, "
                           "\"type\" = ?, \"data\" = ?, \"notes\" = ? WHERE rowid = ?"),
            values, kRowNoun))
        return true;
    *error = session.lastError();
    return false;
}

bool deleteInputModuleRow(const QString& databasePath, qint64 rowId, QString* error) {
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen()) {
        *error = connection.errorText();
        return false;
    }
    SqlSession session(connection.database());
    if (session.storeRow(QStringLiteral("DELETE FROM \"voltFreePIR\" WHERE rowid = ?"), {rowId}, kRowNoun))
        return true;
    *error = session.lastError();
    return false;
}

}  // namespace kestal::radio
