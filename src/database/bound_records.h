#pragma once
// The rows of one project table shown one at a time in a window's boxes, as a bound form shows them:
// showing a record fills the boxes, typing edits it, and the edits are written when another record is
// shown or the window saves (on closing, on quitting). A box shows its field whole, also past the box's
// cap, so showing a record hands nothing back that the user did not type. A record navigator, when one
// is given, moves through the rows.
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class QDataWidgetMapper;
class QLineEdit;

namespace kestal {

class RecordNavigator;
class TableRowsModel;

class BoundRecords : public QObject {
    Q_OBJECT
  public:
    // `table` and `columns` come from the window's fixed lists.
    BoundRecords(QString table, QStringList columns, QObject* parent = nullptr);
    ~BoundRecords() override;

    // Binds a box to a column; boxes bound before or after open both follow.
    void bind(QLineEdit* box, const QString& column);
    // A box of this column that the user empties is stored as one blank, as a name the project never
    // holds empty; the box keeps what is typed, so a name typed into it next is stored as typed.
    void storeEmptiedAsBlank(const QString& column);
    void setNavigator(RecordNavigator* navigator);
    // Asked before the shown record's edits are handed over. False keeps them back: nothing is written,
    // and the record stays shown. The check shows its own message.
    void setEditCheck(std::function<bool()> check);

    // Reads the table of the project at `databasePath` (dropping any edit not written) and shows its
    // first record. False when it cannot be read (lastError()); no record is shown then.
    bool open(const QString& databasePath);
    // Reads the rows again (dropping edits not written); shows no record.
    bool reload();

    int count() const;
    // The record shown, -1 for none.
    int current() const { return current_; }
    // Writes the shown record's edits, then shows `row` (none when out of range). When the edit check
    // keeps them back, the shown record stays.
    void show(int row);
    // Writes the shown record's edits. False when the edit check kept them back, or one was refused or
    // the write failed (lastError()).
    bool save();
    // Deletes a row from the table now; its edits not written are dropped. Shows no record.
    bool remove(int row);

    // A value as stored, or as last handed over by the boxes.
    QVariant value(int row, const QString& column) const;
    std::optional<qint64> rowIdOf(int row) const;
    int rowOfId(qint64 rowId) const;
    QString lastError() const { return lastError_; }

  signals:
    // A record (or none: -1) is shown and its boxes filled.
    void recordShown(int row);
    // Writing failed; the text says why.
    void saveFailed(const QString& error);

  private:
    void showNothing();

    QString table_;
    QStringList columns_;
    QList<QPair<QPointer<QLineEdit>, int>> bindings_;
    TableRowsModel* model_ = nullptr;
    QDataWidgetMapper* mapper_;
    class BlankWhenEmptied;
    BlankWhenEmptied* blankWhenEmptied_;
    QPointer<RecordNavigator> navigator_;
    std::function<bool()> editCheck_;
    int current_ = -1;
    QString lastError_;
};

}  // namespace kestal
