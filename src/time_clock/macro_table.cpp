#include "macro_table.h"

#include "common/project_database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kestal {

namespace {

bool execute(QSqlDatabase& database, const QString& sql, const QVariantList& values, QString* error) {
    QSqlQuery query(database);
    if (!query.prepare(sql)) {
        *error = engineErrorText(query.lastError());
        return false;
    }
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        *error = engineErrorText(query.lastError());
        return false;
    }
    return true;
}

const QString kUpdateHalvesSql =
    QStringLiteral("UPDATE \"Macro\" SET \"macroData1\" = ?, \"macroData2\" = ? WHERE rowid = ?");

}  // namespace

std::optional<QList<MacroRow>> readMacroRows(const QString& databasePath, QString* error) {
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen()) {
        *error = connection.errorText();
        return std::nullopt;
    }
    QSqlQuery query(connection.database());
    if (!query.exec(QStringLiteral("SELECT rowid, \"macroNum\", \"macroData1\", \"macroData2\", \"Comment\" "
                                   "FROM \"Macro\" ORDER BY rowid"))) {
        *error = engineErrorText(query.lastError());
        return std::nullopt;
    }
    QList<MacroRow> rows;
    while (query.next()) {
        MacroRow row;
        row.rowId = query.value(0).toLongLong();
        row.macroNum = query.value(1).toString();
        row.data1 = query.value(2).toString();
        row.data2 = query.value(3).toString();
        row.comment = query.value(4).toString();
        rows.append(row);
    }
    return rows;
}

bool writeMacroRow(const QString& databasePath, const MacroRow& row, QString* error) {
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen()) {
        *error = connection.errorText();
        return false;
    }
    return execute(
        connection.database(),
        QStringLiteral("UPDATE \"Macro\" SET \"macroData1\" = ?, \"macroData2\" = ?, \"Comment\" = ? "
                       "WHERE rowid = ?"),
        {row.data1, row.data2, row.comment, row.rowId}, error);
}

bool writeMacroHalves(const QString& databasePath, const QList<MacroHalves>& rows, QString* error) {
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen()) {
        *error = connection.errorText();
        return false;
    }
    QSqlDatabase& database = connection.database();
    if (!database.transaction()) {
        *error = engineErrorText(database.lastError());
        return false;
    }
    for (const MacroHalves& row : rows) {
        if (!execute(database, kUpdateHalvesSql, {row.data1, row.data2, row.rowId}, error)) {
            database.rollback();
            return false;
        }
    }
    if (!database.commit()) {
        *error = engineErrorText(database.lastError());
        database.rollback();
        return false;
    }
    return true;
}

}  // namespace kestal
