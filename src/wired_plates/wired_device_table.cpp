/*
 * Keeps the rows of one device type's table in a TableRowsModel and turns field edits, inserts and
 * deletes into immediate database writes. load() comes first; rows are then addressed by position,
 * and a row id finds a row again after a reload. Failures go through fail(), which leaves the
 * reason in lastError_. insert() and remove() also announce the change through the shared
 * WiredTables object, and markUsage() feeds the global tables of identifiers and addresses in use.
 */
#include "wired_device_table.h"

#include "common/message_box.h"
#include "common/number_text.h"
#include "database/table_rows_model.h"
#include "link/wired_usage.h"

#include <cmath>

namespace kestal {

namespace {

constexpr int kMaxUid = 2047;
constexpr int kMaxRoom = 1023;
constexpr int kMaxDevice = 255;

QList<TableRowsModel::Column> modelColumns(const WiredDeviceProfile& profile) {
    QList<TableRowsModel::Column> columns;
    for (const QString& column : profile.columns())
        columns.append({column, column});
    return columns;
}

}  // namespace

// The strict test looks at the value before truncation: 2047.5 marks nothing when strict and 2047
// otherwise. Truncation goes toward zero, so -0.5 marks 0.
std::optional<int> markedUid(const QString& uidText, bool strict) {
    const double value = numericValue(uidText);
    const double whole = std::trunc(value);
    if ((strict && value > kMaxUid) || whole < 0 || whole > kMaxWiredUid)
        return std::nullopt;
    return static_cast<int>(whole);
}

// Made at the first call and then shared, so a change announced by one table object reaches
// windows that hold another.
WiredTables& wiredTables() {
    static WiredTables tables;
    return tables;
}

WiredDeviceTable::WiredDeviceTable(const WiredDeviceProfile& profile, QString databasePath)
    : profile_(profile),
      model_(
          std::make_unique<TableRowsModel>(std::move(databasePath), profile.table, modelColumns(profile))) {}

// Defined here because unique_ptr needs the complete TableRowsModel to delete it, and the header
// only declares that class.
WiredDeviceTable::~WiredDeviceTable() = default;

bool WiredDeviceTable::fail(const QString& error) {
    lastError_ = error;
    return false;
}

bool WiredDeviceTable::load() {
    return model_->select() || fail(model_->lastError());
}

int WiredDeviceTable::size() const {
    return model_->rowCount();
}

std::optional<qint64> WiredDeviceTable::rowIdOf(int row) const {
    return model_->rowIdOf(row);
}

int WiredDeviceTable::rowOfId(qint64 rowId) const {
    return model_->rowOfId(rowId);
}

QString WiredDeviceTable::text(int row, const QString& column) const {
    const int at = model_->columnOf(column);
    if (row < 0 || row >= size() || at < 0)
        return {};
    return model_->data(model_->index(row, at)).toString();
}

bool WiredDeviceTable::setText(int row, const QString& column, const QString& value) {
    const int at = model_->columnOf(column);
    if (row < 0 || row >= size() || at < 0)
        return fail(QStringLiteral("No such field."));
    // An unchanged text costs no statement. A Null field reads as empty, so writing an empty text
    // to it leaves it Null.
    if (value == text(row, column))
        return true;
    if (!model_->setData(model_->index(row, at), value) || !model_->submitAll()) {
        // The error is copied before select() rereads the rows, which drops the rejected edit and
        // could replace the message.
        const QString error = model_->lastError();
        model_->select();
        return fail(error);
    }
    return true;
}

QString WiredDeviceTable::listLine(int row) const {
    return text(row, kRoomField).trimmed() + QStringLiteral(" : ") + text(row, kDeviceField).trimmed() +
           QStringLiteral(" - ") + text(row, profile_.nameField).trimmed();
}

QStringList WiredDeviceTable::listLines() const {
    QStringList lines;
    for (int row = 0; row < size(); ++row)
        lines.append(listLine(row));
    return lines;
}

std::optional<int> WiredDeviceTable::insert(const QList<QPair<QString, QString>>& fields) {
    const int row = model_->appendRow();
    for (const auto& [column, value] : fields) {
        const int at = model_->columnOf(column);
        // One unknown column or refused value gives up the whole row; select() drops the appended
        // row again.
        if (at < 0 || !model_->setData(model_->index(row, at), value)) {
            fail(QStringLiteral("No such field."));
            model_->select();
            return std::nullopt;
        }
    }
    if (!model_->submitAll()) {
        fail(model_->lastError());
        model_->select();
        return std::nullopt;
    }
    // The id is taken before the signal, since a window that owns this table reloads it while the
    // signal runs; the position is looked up afterwards and fits the reloaded rows.
    const std::optional<qint64> rowId = model_->rowIdOf(row);
    emit wiredTables().tableChanged(profile_.typeCode);
    return rowId ? std::optional<int>(model_->rowOfId(*rowId)) : std::nullopt;
}

WiredDeviceTable::Removal WiredDeviceTable::remove(int row) {
    if (row < 0 || row >= size()) {
        fail(QStringLiteral("No current record."));
        return Removal::Failed;
    }
    // Tested after the range check, so an empty table answers Failed and a valid row that is alone
    // answers LastRow.
    if (size() <= 1)
        return Removal::LastRow;
    if (!model_->deleteRow(row)) {
        fail(model_->lastError());
        return Removal::Failed;
    }
    emit wiredTables().tableChanged(profile_.typeCode);
    return Removal::Removed;
}

bool confirmAndRemoveDevice(WiredDeviceTable& table, int row) {
    if (showMessage(QStringLiteral("Delete current record.  Are you sure?"), MessageButtons::OkCancel,
                    MessageIcon::None, QStringLiteral("Delete Confirm")) != MessageAnswer::Ok)
        return false;
    switch (table.remove(row)) {
        case WiredDeviceTable::Removal::Removed:
            return false;
        case WiredDeviceTable::Removal::LastRow:
            showMessage(QStringLiteral("Can't delete the last record.  Edit it rather than deleting it."),
                        MessageButtons::Ok, MessageIcon::Information, QStringLiteral("Warning"));
            return false;
        case WiredDeviceTable::Removal::Failed:
            showMessage(table.lastError());
            return true;
    }
    return false;
}

void WiredDeviceTable::markUsage() const {
    for (int row = 0; row < size(); ++row) {
        if (const std::optional<int> uid = markedUid(text(row, kUidField), profile_.strictUidMark))
            gUidInUse[*uid] = true;
        // A row marks its address even when its identifier marks nothing. Room 0 or device 0 marks
        // no address.
        const double room = std::trunc(numericValue(text(row, kRoomField)));
        const double device = std::trunc(numericValue(text(row, kDeviceField)));
        if (room >= 1 && room <= kMaxRoom && device >= 1 && device <= kMaxDevice)
            gAddressInUse[int(room)][int(device)] = true;
    }
}

}  // namespace kestal
