#pragma once
// One row of a project database table bound to a window's boxes: read into a map of values, and each
// field written back the moment it is edited, so nothing waits for a save that may never come. Table
// and column names come only from the caller's fixed lists; values always travel as bound values.
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace kestal {

class RecordBinding {
  public:
    // Binds `columns` of `table`: the row whose `keyColumn` holds `keyValue`, or the table's first row
    // when no key column is given. Names that are not plain identifiers are refused (nothing binds).
    RecordBinding(QString table, QStringList columns, QString keyColumn = {}, QVariant keyValue = {});

    // Reads the row from the database at `databasePath`. False when the file, the table or the row is
    // missing; the values are then empty.
    bool load(const QString& databasePath);
    bool isLoaded() const { return rowId_.has_value(); }

    // The value read (or last written) of one of the bound columns; an invalid QVariant otherwise.
    QVariant value(const QString& column) const;
    // Writes one field of the loaded row at once; a field given the value it holds is not written.
    // False when nothing is loaded, the column is not one of the bound ones, or the write failed (the
    // value is then left as it was).
    bool setValue(const QString& column, const QVariant& value);
    // Writes several fields of the loaded row in one statement: all of them or, when it fails, none.
    bool setValues(const QList<QPair<QString, QVariant>>& fields);

    QString lastError() const { return lastError_; }
    // What the row is to the user ("record", "settings record"), for the words of a write that finds
    // the row gone.
    void setRowNoun(const QString& noun) { rowNoun_ = noun; }

  private:
    static bool isIdentifier(const QString& name);
    bool namesAreSafe() const;

    QString table_;
    QStringList columns_;
    QString keyColumn_;
    QVariant keyValue_;
    QString databasePath_;
    std::optional<qint64> rowId_;
    QHash<QString, QVariant> values_;
    QString rowNoun_ = QStringLiteral("record");
    QString lastError_;
};

}  // namespace kestal
