/*
 * Reads or writes one Config column over a connection opened for each call. Neither statement has
 * a WHERE clause: a write sets every row, a read takes the first returned.
 */
#include "config_fields.h"

#include "common/project_database.h"

#include <QSqlQuery>

namespace kestal::test {

bool writeConfigField(const QString& database, const QString& column, const QVariant& value) {
    DatabaseConnection connection(database);
    QSqlQuery query(connection.database());
    // SQL placeholders cannot stand for column names, so the name goes into the text.
    if (!connection.isOpen() || !query.prepare(QStringLiteral("UPDATE Config SET \"%1\" = ?").arg(column)))
        return false;
    query.addBindValue(value);
    return query.exec();
}

QVariant readConfigField(const QString& database, const QString& column) {
    DatabaseConnection connection(database);
    QSqlQuery query(connection.database());
    if (!query.exec(QStringLiteral("SELECT \"%1\" FROM Config").arg(column)) || !query.next())
        return QVariant();
    return query.value(0);
}

}  // namespace kestal::test
