#pragma once
// The rows of one wired device type's table, kept by row id so that each write reaches exactly its
// row. Fields are written the moment they change; every statement binds its values, and table and
// column names come only from the type's profile.
#include "wired_device_profile.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace kestal {

class TableRowsModel;

class WiredDeviceTable {
  public:
    WiredDeviceTable(const WiredDeviceProfile& profile, QString databasePath);
    ~WiredDeviceTable();

    const WiredDeviceProfile& profile() const { return profile_; }

    // Reads the rows again in stored order. False (no rows) when the table cannot be read.
    bool load();
    int size() const;
    std::optional<qint64> rowIdOf(int row) const;
    int rowOfId(qint64 rowId) const;

    // A field's text; empty for a Null field or a row that does not exist.
    QString text(int row, const QString& column) const;
    // Writes one field of a row at once. False (the row as it was) when the write failed.
    bool setText(int row, const QString& column, const QString& value);

    // "<room> : <device> - <name>", each field without its outer blanks.
    QString listLine(int row) const;
    QStringList listLines() const;

    // Adds a row with these fields (columns of the profile) and returns its position.
    std::optional<int> insert(const QList<QPair<QString, QString>>& fields);

    enum class Removal { Removed, LastRow, Failed };
    // Deletes a row, never the only one.
    Removal remove(int row);

    // Marks every row's identifier in gUidInUse and its room and device in gAddressInUse.
    void markUsage() const;

    QString lastError() const { return lastError_; }

  private:
    bool fail(const QString& error);

    const WiredDeviceProfile& profile_;
    std::unique_ptr<TableRowsModel> model_;
    QString lastError_;
};

// The Delete button of a device window: asks, deletes the row (never the only one) and says why not.
// True when the window must refill its list itself (the delete failed); a deleted row's table change
// refills it.
bool confirmAndRemoveDevice(WiredDeviceTable& table, int row);

// Tells the open windows of a type that its table gained or lost rows, so they refill their lists.
class WiredTables : public QObject {
    Q_OBJECT
  Q_SIGNALS:
    void tableChanged(int typeCode);
};
WiredTables& wiredTables();

// The identifier a stored UID text marks: its whole part when that is 0 to 2048 and, when `strict`, the
// value at most 2047; none otherwise.
std::optional<int> markedUid(const QString& uidText, bool strict = true);

}  // namespace kestal
