/*
 * Reads and updates the project's macro rows through a database connection opened anew for each
 * call. Both writes go through one helper that opens the project, runs the given statements and
 * turns a failure into false plus an error text; reading follows the same pattern with nullopt.
 * The row id returned by a read is the key the writes need, so callers must hand it back
 * unchanged. The error pointer is written without a check and must not be null.
 */
#include "macro_table.h"

#include "common/project_database.h"
#include "database/sql_session.h"

namespace kestal {

namespace {

using schema::SqlSession;

const QString kMacroNoun = QStringLiteral("macro");

// Leaves the comment column alone, so step texts can be replaced without knowing the row's
// comment.
const QString kUpdateHalvesSql =
    QStringLiteral("UPDATE \"Macro\" SET \"macroData1\" = ?, \"macroData2\" = ? WHERE rowid = ?");

// Runs `write` on a session of the project; false with the engine's text in `error`.
template <class Write>
bool writeProject(const QString& databasePath, QString* error, Write write) {
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen()) {
        *error = connection.errorText();
        return false;
    }
    // The session works on the connection's database, so it is declared after the connection and
    // destroyed before it.
    SqlSession session(connection.database());
    if (write(session))
        return true;
    *error = session.lastError();
    return false;
}

}  // namespace

std::optional<QList<MacroRow>> readMacroRows(const QString& databasePath, QString* error) {
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen()) {
        *error = connection.errorText();
        return std::nullopt;
    }
    SqlSession session(connection.database());
    const std::optional<QList<QVariantList>> selected = session.select(
        QStringLiteral("SELECT rowid, \"macroNum\", \"macroData1\", \"macroData2\", \"Comment\" "
                       "FROM \"Macro\" ORDER BY rowid"));
    if (!selected) {
        *error = session.lastError();
        return std::nullopt;
    }
    QList<MacroRow> rows;
    rows.reserve(selected->size());
    for (const QVariantList& values : *selected) {
        // The indexes follow the column order of the SELECT above; a change to one needs the same
        // change in the other.
        rows.append({values[0].toLongLong(), values[1].toString(), values[2].toString(), values[3].toString(),
                     values[4].toString()});
    }
    return rows;
}

bool writeMacroRow(const QString& databasePath, const MacroRow& row, QString* error) {
    return writeProject(databasePath, error, [&](SqlSession& session) {
        return session.storeRow(
            QStringLiteral("UPDATE \"Macro\" SET \"macroData1\" = ?, \"macroData2\" = ?, \"Comment\" = ? "
                           "WHERE rowid = ?"),
            {row.data1, row.data2, row.comment, row.rowId}, kMacroNoun);
    });
}

bool writeMacroHalves(const QString& databasePath, const QList<MacroHalves>& rows, QString* error) {
    return writeProject(databasePath, error, [&](SqlSession& session) {
        // Returning false at the first row that fails ends the loop and fails the savepoint, so
        // the rows before it are not kept.
        return session.inSavepoint([&] {
            for (const MacroHalves& row : rows) {
                if (!session.storeRow(kUpdateHalvesSql, {row.data1, row.data2, row.rowId}, kMacroNoun))
                    return false;
            }
            return true;
        });
    });
}

}  // namespace kestal
