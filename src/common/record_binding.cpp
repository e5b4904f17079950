/*
 * Reads one table row into a map and writes changed fields back with an UPDATE. load finds the row
 * by key, or takes the lowest rowid, and remembers that rowid and the path; setValues uses both,
 * so a later edit reaches the same row even after its key column changed. Each load or write opens
 * its own short-lived connection, and the map takes new values only after the database accepted
 * them.
 */
#include "record_binding.h"

#include "project_database.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace kestal {

namespace {

QString quoted(const QString& identifier) {
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

}  // namespace

RecordBinding::RecordBinding(QString table, QStringList columns, QString keyColumn, QVariant keyValue)
    : table_(std::move(table)),
      columns_(std::move(columns)),
      keyColumn_(std::move(keyColumn)),
      keyValue_(std::move(keyValue)) {}

bool RecordBinding::isIdentifier(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(name).hasMatch();
}

bool RecordBinding::namesAreSafe() const {
    if (!isIdentifier(table_) || (!keyColumn_.isEmpty() && !isIdentifier(keyColumn_)))
        return false;
    return std::all_of(columns_.begin(), columns_.end(), isIdentifier);
}

bool RecordBinding::load(const QString& databasePath) {
    // Cleared before anything can fail, so a failed load leaves no row that setValues could write
    // to.
    rowId_.reset();
    values_.clear();
    databasePath_ = databasePath;
    // Names are joined into the SQL text, where bound values cannot stand, so nothing is queried
    // until they pass the identifier pattern.
    if (!namesAreSafe()) {
        lastError_ = QStringLiteral("Invalid table or column name.");
        return false;
    }
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen()) {
        lastError_ = connection.errorText();
        return false;
    }
    QStringList selected{QStringLiteral("rowid")};
    for (const QString& column : columns_)
        selected.append(quoted(column));
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selected.join(QLatin1Char(',')), quoted(table_));
    if (!keyColumn_.isEmpty())
        sql += QStringLiteral(" WHERE %1 = ?").arg(quoted(keyColumn_));
    sql += QStringLiteral(" ORDER BY rowid LIMIT 1");
    QSqlQuery query(connection.database());
    query.prepare(sql);
    if (!keyColumn_.isEmpty())
        query.addBindValue(keyValue_);
    if (!query.exec() || !query.next()) {
        // A query that runs but finds no row leaves no valid error, which tells an absent row from
        // a failed statement.
        lastError_ = query.lastError().isValid() ? engineErrorText(query.lastError(), databasePath)
                                                 : QStringLiteral("No row.");
        return false;
    }
    rowId_ = query.value(0).toLongLong();
    // Result position 0 is the rowid, so bound column i is read from position i + 1.
    for (int i = 0; i < columns_.size(); ++i)
        values_.insert(columns_[i], query.value(i + 1));
    return true;
}

QVariant RecordBinding::value(const QString& column) const {
    return values_.value(column);
}

bool RecordBinding::setValue(const QString& column, const QVariant& value) {
    return setValues({{column, value}});
}

bool RecordBinding::setValues(const QList<QPair<QString, QVariant>>& allFields) {
    if (!rowId_ || allFields.isEmpty())
        return false;
    QList<QPair<QString, QVariant>> fields;
    QStringList assignments;
    for (const auto& field : allFields) {
        // One unbound column refuses the whole call before anything is written.
        if (!columns_.contains(field.first))
            return false;
        // A field given the value it holds is not written: the file is left as it was (a project that
        // cannot be written then has nothing to refuse).
        const QVariant& held = values_.value(field.first);
        // Null is compared apart from the value: a held NULL and a new text differ in isNull, so
        // the field is written, while two nulls count as equal whatever their types.
        if (held.isNull() == field.second.isNull() && (held.isNull() || held == field.second))
            continue;
        fields.append(field);
        assignments.append(quoted(field.first) + QStringLiteral(" = ?"));
    }
    if (fields.isEmpty())
        return true;
    DatabaseConnection connection(databasePath_);
    if (!connection.isOpen()) {
        lastError_ = connection.errorText();
        return false;
    }
    QSqlQuery query(connection.database());
    query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                      .arg(quoted(table_), assignments.join(QStringLiteral(", "))));
    for (const auto& field : fields)
        query.addBindValue(field.second);
    // Bound last, because its placeholder follows the assignments: with two changed fields it is
    // the third value.
    query.addBindValue(*rowId_);
    // An UPDATE that matches no row still succeeds, with 0 rows affected, so the count is what
    // reveals a row deleted since the load.
    if (!query.exec() || query.numRowsAffected() != 1) {
        lastError_ = query.lastError().isValid() ? refusedWriteText(query.lastError(), databasePath_)
                                                 : rowGoneText(rowNoun_, databasePath_);
        return false;
    }
    for (const auto& field : fields)
        values_.insert(field.first, field.second);
    return true;
}

}  // namespace kestal
