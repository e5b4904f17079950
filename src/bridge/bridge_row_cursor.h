#pragma once
// The rows of a numbered bridge table (one macro or custom string each) shown one at a time, in the
// order of their number, as a data control shows them: a RecordBinding for the current row, and the
// window's boxes written back into it when they differ from what it holds. Table and column names
// come from the window's fixed lists.
#include "common/record_binding.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace kestal {

class BridgeRowCursor {
  public:
    BridgeRowCursor(QString table, QStringList columns, QString numberColumn);

    // Reads the rows' order from the project; shows none. False when the table has no rows.
    bool read(const QString& databasePath);
    int count() const { return int(rowIds_.size()); }
    int current() const { return current_; }
    // Makes row `row` current (its values read afresh). False when it is out of range or unreadable.
    bool moveTo(int row);
    QVariant value(const QString& column) const;
    // Writes the fields whose value differs from the stored one. False (with the engine's text in
    // lastError) when the write failed; true when nothing needed writing.
    bool store(const QList<QPair<QString, QVariant>>& fields);
    QString lastError() const { return lastError_; }

  private:
    QString table_;
    QStringList columns_;
    QString numberColumn_;
    QString databasePath_;
    QList<qint64> rowIds_;
    int current_ = -1;
    std::unique_ptr<RecordBinding> binding_;
    QString lastError_;
};

}  // namespace kestal
