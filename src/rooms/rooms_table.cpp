#include "rooms_table.h"

#include "common/number_text.h"
#include "rooms_fields.h"
#include "rooms_row_codec.h"

namespace kestal::rooms {

namespace {

QList<TableRowsModel::Column> roomColumns() {
    QList<TableRowsModel::Column> columns;
    for (const QString& field : roomEditorFields())
        columns.append({field, field});
    return columns;
}

}  // namespace

RoomsTable::RoomsTable(const QString& databasePath)
    : model_(databasePath, QStringLiteral("Rooms"), roomColumns()) {
    model_.setOrder(kRoomNumberField);
    model_.setRowNoun(QStringLiteral("room"));
}

bool RoomsTable::requery() {
    return model_.select();
}

QString RoomsTable::text(int row, const QString& field) const {
    const int column = model_.columnOf(field);
    if (row < 0 || row >= model_.rowCount() || column < 0)
        return QString();
    return model_.data(model_.index(row, column), Qt::EditRole).toString();
}

bool RoomsTable::setField(int row, const QString& field, const QVariant& value) {
    const int column = model_.columnOf(field);
    if (column < 0)
        return true;
    if (field.compare(kRoomNumberField, Qt::CaseInsensitive) == 0) {
        const QString number = value.toString();
        if (!isNumericText(number))
            return true;
        return model_.setData(model_.index(row, column), qint64{storedNumber(number)});
    }
    return model_.setData(model_.index(row, column), value);
}

bool RoomsTable::write(int row, const QHash<QString, QString>& fields) {
    if (row < 0 || row >= model_.rowCount())
        return false;
    // A field the model refuses (a text for a column declared as a number) is said, never dropped; the
    // fields it took are written all the same.
    bool accepted = true;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        accepted = setField(row, it.key(), it.value()) && accepted;
    accepted = model_.submit() && accepted;
    return model_.submitAll() && accepted;
}

bool RoomsTable::append(const QHash<QString, QVariant>& fields) {
    const int row = model_.appendRow();
    bool accepted = true;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        accepted = setField(row, it.key(), it.value()) && accepted;
    accepted = model_.submit() && accepted;
    // A room is added whole or not at all.
    if (accepted && model_.submitAll())
        return true;
    // Never written: removing it touches no table and keeps the error.
    model_.deleteRow(row);
    return false;
}

int RoomsTable::appendEmpty() {
    return model_.appendRow();
}

bool RoomsTable::remove(int row) {
    return model_.deleteRow(row);
}

}  // namespace kestal::rooms
