/*
 * Holds the rows of one SQLite table in memory as an editable Qt table model and writes edits
 * back. select() replaces the held rows with those of the file, under the filter and order set
 * before it. setData() and appendRow() change only the memory; submitAll() writes the changed rows
 * in one transaction, while deleteRow() deletes from the file at once. A row has a row id once it
 * is stored, and from the start a key by which it can be found again. Failures go through fail(),
 * which keeps their text.
 */
#include "table_rows_model.h"

#include "common/project_database.h"
#include "table_column.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace kestal {

namespace {

// Does not double a quote inside the name, which would end the identifier early; select()
// therefore refuses such names through isSafeName() before it builds any SQL.
QString quoted(const QString& identifier) {
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

bool isSafeName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('"')) && !name.contains(QChar(0));
}

}  // namespace

// integerColumns_ and rowNoun_ are made from the members columns_ and table_, as the parameters
// have been moved from by then. Members are initialized in the order of their declaration, so
// those two must stay declared first.
TableRowsModel::TableRowsModel(QString databasePath, QString table, QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent),
      databasePath_(std::move(databasePath)),
      table_(std::move(table)),
      columns_(std::move(columns)),
      integerColumns_(columns_.size(), false),
      rowNoun_(QStringLiteral("row of table '%1'").arg(table_)) {}

// Takes effect at the next select(). The value is bound there, so only the column's name has to
// pass isSafeName().
void TableRowsModel::setFilter(const QString& column, const QVariant& value) {
    filterColumn_ = column;
    filterValue_ = value;
    filtered_ = true;
}

void TableRowsModel::setOrder(const QString& column) {
    orderColumn_ = column;
}

// Empty in two cases: no such row, or a row from appendRow() that has not been written yet.
std::optional<qint64> TableRowsModel::rowIdOf(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row].rowId : std::nullopt;
}

// Rows not yet written never match, since an empty optional differs from every number; find those
// by key with rowOfKey().
int TableRowsModel::rowOfId(qint64 rowId) const {
    for (int row = 0; row < rows_.size(); ++row) {
        if (rows_[row].rowId == rowId)
            return row;
    }
    return -1;
}

std::optional<quint64> TableRowsModel::keyOf(int row) const {
    return row >= 0 && row < rows_.size() ? std::optional<quint64>(rows_[row].key) : std::nullopt;
}

int TableRowsModel::rowOfKey(quint64 key) const {
    for (int row = 0; row < rows_.size(); ++row) {
        if (rows_[row].key == key)
            return row;
    }
    return -1;
}

int TableRowsModel::columnOf(const QString& name) const {
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Returns false so that a caller can record the error and leave in one statement.
bool TableRowsModel::fail(const QString& error) {
    lastError_ = error;
    return false;
}

bool TableRowsModel::rowGone() {
    return fail(rowGoneText(rowNoun_, databasePath_));
}

bool TableRowsModel::loadColumnTypes() {
    DatabaseConnection connection(databasePath_);
    if (!connection.isOpen())
        return fail(connection.errorText());
    QSqlQuery query(connection.database());
    query.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
    query.addBindValue(table_);
    if (!query.exec())
        return fail(engineErrorText(query.lastError(), databasePath_));
    while (query.next()) {
        const int column = columnOf(query.value(0).toString());
        if (column >= 0)
            integerColumns_[column] = schema::isNumberType(query.value(1).toString());
    }
    return true;
}

bool TableRowsModel::select() {
    // The order column must be one of the model's own, whose names are checked below; its stored
    // spelling goes into the SQL, not the one given to setOrder().
    const int orderColumn = orderColumn_.isEmpty() ? -1 : columnOf(orderColumn_);
    const bool namesSafe =
        isSafeName(table_) && (!filtered_ || isSafeName(filterColumn_)) &&
        (orderColumn_.isEmpty() || orderColumn >= 0) &&
        std::all_of(columns_.begin(), columns_.end(), [](const Column& c) { return isSafeName(c.name); });
    // A row read again keeps its key: what a window remembers of it still finds it.
    QHash<qint64, quint64> keys;
    // Rows without an id are not carried over: whatever appendRow() added and submitAll() has not
    // written is dropped here, as are unwritten edits to stored rows.
    for (const Row& row : std::as_const(rows_)) {
        if (row.rowId)
            keys.insert(*row.rowId, row.key);
    }
    // Emptied before the steps that can fail, so a failed select() leaves no rows instead of old
    // ones that no longer fit the filter or order.
    beginResetModel();
    rows_.clear();
    endResetModel();
    if (!namesSafe)
        return fail(QStringLiteral("Invalid table or column name."));
    if (!loadColumnTypes())
        return false;
    // The row id comes first, which is why the value of column i is read from position i + 1
    // below.
    QStringList selected{QStringLiteral("rowid")};
    for (const Column& column : columns_)
        selected.append(quoted(column.name));
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selected.join(QLatin1Char(',')), quoted(table_));
    if (filtered_)
        sql += QStringLiteral(" WHERE %1 = ?").arg(quoted(filterColumn_));
    // The row id breaks ties, so rows with equal values in the order column come in the same order
    // at each reading.
    if (orderColumn >= 0)
        sql += QStringLiteral(" ORDER BY %1, rowid").arg(quoted(columns_[orderColumn].name));
    else
        sql += QStringLiteral(" ORDER BY rowid");

    DatabaseConnection connection(databasePath_);
    if (!connection.isOpen())
        return fail(connection.errorText());
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return fail(engineErrorText(query.lastError(), databasePath_));
    if (filtered_)
        query.addBindValue(filterValue_);
    if (!query.exec())
        return fail(engineErrorText(query.lastError(), databasePath_));
    QList<Row> rows;
    while (query.next()) {
        const qint64 rowId = query.value(0).toLongLong();
        // With rows 5 and 9 holding keys 0 and 1 and nextKey_ at 2, a reading that finds rows 5
        // and 12 gives them keys 0 and 2. The counter moves on only for a row not held before.
        Row row{rowId, keys.contains(rowId) ? keys.value(rowId) : nextKey_++, {}, {}};
        for (int i = 0; i < columns_.size(); ++i)
            row.values.append(query.value(i + 1));
        rows.append(row);
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    return true;
}

int TableRowsModel::appendRow() {
    const int row = rows_.size();
    beginInsertRows({}, row, row);
    // No row id marks the row as not stored. Its values are all null and none counts as changed,
    // so submitAll() passes it over until setData() changes a cell.
    rows_.append({std::nullopt, nextKey_++, QVariantList(columns_.size()), {}});
    endInsertRows();
    return row;
}

bool TableRowsModel::deleteRow(int row) {
    if (row < 0 || row >= rows_.size())
        return false;
    // A row never written has nothing to delete in the file and only leaves the memory.
    if (const std::optional<qint64> rowId = rows_[row].rowId) {
        DatabaseConnection connection(databasePath_);
        if (!connection.isOpen())
            return fail(connection.errorText());
        QSqlQuery query(connection.database());
        query.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(table_)));
        query.addBindValue(*rowId);
        if (!query.exec())
            return fail(refusedWriteText(query.lastError(), databasePath_));
        // No row affected means the row was already gone from the file. The model keeps showing it
        // until it is read again.
        if (query.numRowsAffected() != 1)
            return rowGone();
    }
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    endRemoveRows();
    return true;
}

bool TableRowsModel::hasPendingChanges() const {
    return std::any_of(rows_.begin(), rows_.end(), [](const Row& row) { return !row.changed.isEmpty(); });
}

// All changed rows are written or none. The new row ids are gathered aside and taken over only
// after the commit, so after a failed write the rows keep their old ids and, save for a row found
// gone, their changes for another try.
bool TableRowsModel::submitAll() {
    if (!hasPendingChanges())
        return true;
    DatabaseConnection connection(databasePath_);
    if (!connection.isOpen())
        return fail(connection.errorText());
    QSqlDatabase& database = connection.database();
    if (!database.transaction())
        return fail(refusedWriteText(database.lastError(), databasePath_));
    QList<std::optional<qint64>> newIds;
    for (qsizetype index = 0; index < rows_.size(); ++index) {
        const Row& row = rows_[index];
        // The column names and the bound values both follow this one list, which is what pairs
        // each ? with its column.
        QList<int> changed(row.changed.begin(), row.changed.end());
        std::sort(changed.begin(), changed.end());
        QSqlQuery query(database);
        if (changed.isEmpty()) {
            // Unchanged rows get an entry too: newIds must match rows_ position by position when
            // the ids are taken over at the end.
            newIds.append(row.rowId);
            continue;
        }
        QStringList names;
        for (int column : changed)
            names.append(quoted(columns_[column].name));
        // For changed columns a and c this gives SET "a" = ?, "c" = ? WHERE rowid = ?: the join
        // supplies each "= ?" but the last. The row id is therefore bound after the values.
        if (row.rowId) {
            // The row's id as the update left it: a changed key column that is the row id moves it.
            query.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ? RETURNING rowid")
                              .arg(quoted(table_), names.join(QStringLiteral(" = ?, "))));
        } else {
            // Only the changed columns are named, so the table's defaults fill the others.
            query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(quoted(table_), names.join(QLatin1Char(',')),
                                   QStringList(changed.size(), QStringLiteral("?")).join(QLatin1Char(','))));
        }
        for (int column : changed)
            query.addBindValue(row.values[column]);
        if (row.rowId)
            query.addBindValue(*row.rowId);
        if (!query.exec()) {
            const QString error = refusedWriteText(query.lastError(), databasePath_);
            query.finish();
            database.rollback();
            return fail(error);
        }
        if (!row.rowId) {
            newIds.append(query.lastInsertId().toLongLong());
            continue;
        }
        // No row returned means either an error while the statement ran or a WHERE that matched
        // nothing; a valid lastError() tells the first from the second.
        if (!query.next()) {
            const bool refused = query.lastError().isValid();
            const QString error = refused ? refusedWriteText(query.lastError(), databasePath_)
                                          : rowGoneText(rowNoun_, databasePath_);
            query.finish();
            database.rollback();
            // Another program deleted the row: what was typed into it cannot be kept, and is not tried
            // again with the next write.
            if (!refused)
                rows_[index].changed.clear();
            return fail(error);
        }
        newIds.append(query.value(0).toLongLong());
        // Ends the RETURNING statement, which would otherwise still be active when the transaction
        // is committed.
        query.finish();
    }
    // A commit can fail with the transaction still open, for instance while another connection
    // holds the file, so it is rolled back here.
    if (!database.commit()) {
        const QString error = refusedWriteText(database.lastError(), databasePath_);
        database.rollback();
        return fail(error);
    }
    for (int i = 0; i < rows_.size(); ++i) {
        rows_[i].rowId = newIds[i];
        rows_[i].changed.clear();
    }
    return true;
}

// A table has no child rows, so any valid parent has none; Qt asks for the table itself with an
// invalid index.
int TableRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TableRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TableRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant& value = rows_[index.row()].values[index.column()];
    // Null is shown as empty text, so handing that text back to setData() counts as no change and
    // the field stays Null.
    return value.isNull() ? QVariant(QString()) : value;
}

// Three outcomes: a null value for empty text, the value to store, or nothing when a number column
// cannot take the text. There " 12 " gives 12, while "12a" and "1.5" are refused.
std::optional<QVariant> TableRowsModel::storedValue(int column, const QVariant& value) const {
    const QString text = value.toString();
    // An emptied box clears the field.
    if (text.isEmpty())
        return QVariant();
    if (!integerColumns_[column])
        return QVariant(text);
    bool ok = false;
    const qlonglong number = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return QVariant(number);
}

bool TableRowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || readOnly_)
        return false;
    // A bound box hands back what it showed: nothing changed.
    if (value.toString() == data(index, Qt::EditRole).toString())
        return true;
    Row& row = rows_[index.row()];
    const std::optional<QVariant> stored = storedValue(index.column(), value);
    if (!stored) {
        // Remembered for the next submit(), which reports the refusal; the cell keeps its former
        // value.
        editRefused_ = true;
        return fail(QStringLiteral("Data type conversion error."));
    }
    // Nullness is compared as well as the value, so a change between Null and a value that
    // compares equal to it is not lost.
    if (row.values[index.column()] == *stored && row.values[index.column()].isNull() == stored->isNull())
        return true;
    row.values[index.column()] = *stored;
    row.changed.insert(index.column());
    emit dataChanged(index, index);
    return true;
}

// Writes nothing to the file: it answers whether an edit was refused since the last call, then
// forgets it, so one refusal is reported once. Accepted edits wait for submitAll().
bool TableRowsModel::submit() {
    const bool accepted = !editRefused_;
    editRefused_ = false;
    return accepted;
}

Qt::ItemFlags TableRowsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && !readOnly_)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant TableRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columns_.size() ? QVariant(columns_[section].header) : QVariant();
    // Row headers count from 1.
    return section + 1;
}

}  // namespace kestal
