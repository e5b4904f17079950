/*
 * Steps through a table row by row: read fixes the order as a list of row ids, moveTo binds one of
 * them, and value and store work on that binding. read must come first and leaves no row current.
 * The list is not refreshed in between, so rows added later do not appear until the next read.
 */
#include "bridge_row_cursor.h"

#include "common/project_database.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace kestal {

BridgeRowCursor::BridgeRowCursor(QString table, QStringList columns, QString numberColumn)
    : table_(std::move(table)), columns_(std::move(columns)), numberColumn_(std::move(numberColumn)) {}

bool BridgeRowCursor::read(const QString& databasePath) {
    databasePath_ = databasePath;
    rowIds_.clear();
    current_ = -1;
    binding_.reset();
    // Names cannot be bound as SQL parameters and go into the statement as text, so they must be
    // plain identifiers.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(table_).hasMatch() || !identifier.match(numberColumn_).hasMatch())
        return false;
    DatabaseConnection connection(databasePath);
    if (!connection.isOpen())
        return false;
    QSqlQuery query(connection.database());
    if (!query.exec(
            QStringLiteral("SELECT rowid FROM \"%1\" ORDER BY \"%2\", rowid").arg(table_, numberColumn_)))
        return false;
    while (query.next())
        rowIds_.append(query.value(0).toLongLong());
    return !rowIds_.isEmpty();
}

bool BridgeRowCursor::moveTo(int row) {
    if (row < 0 || row >= rowIds_.size())
        return false;
    // Loaded aside and put in place only on success, so a failed move keeps the former row and its
    // values.
    auto binding = std::make_unique<RecordBinding>(table_, columns_, QStringLiteral("rowid"), rowIds_[row]);
    if (!binding->load(databasePath_)) {
        lastError_ = binding->lastError();
        return false;
    }
    binding_ = std::move(binding);
    current_ = row;
    return true;
}

QVariant BridgeRowCursor::value(const QString& column) const {
    return binding_ ? binding_->value(column) : QVariant();
}

bool BridgeRowCursor::store(const QList<QPair<QString, QVariant>>& fields) {
    if (!binding_ || !binding_->isLoaded())
        return true;
    QList<QPair<QString, QVariant>> changed;
    for (const auto& field : fields) {
        // Compared as text: Null equals an empty text, and the number 5 equals "5".
        if (binding_->value(field.first).toString() != field.second.toString())
            changed.append(field);
    }
    if (changed.isEmpty() || binding_->setValues(changed))
        return true;
    lastError_ = binding_->lastError();
    return false;
}

}  // namespace kestal
