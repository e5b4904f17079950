/*
 * Writes one field of one row over a connection opened for that call alone, and hands back the
 * reason when it fails.
 */
#include "clock_table_rows.h"

#include "common/project_database.h"
#include "database/sql_session.h"

namespace kestal {

bool updateClockRowField(const QString& databasePath, const QString& table, const QString& column,
                         const QVariant& value, qint64 rowId, const QString& noun, QString* error) {
    using schema::SqlSession;
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen()) {
        *error = connection.errorText();
        return false;
    }
    // Declared after the connection it uses, so it is destroyed first.
    SqlSession session(connection.database());
    // SQL cannot bind table and column names, so they are quoted into the statement; the value and
    // the row id are bound in placeholder order.
    if (session.storeRow(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                             .arg(SqlSession::quoted(table), SqlSession::quoted(column)),
                         {value, rowId}, noun))
        return true;
    *error = session.lastError();
    return false;
}

}  // namespace kestal
