#pragma once
// The rows of one project table as an item model, for windows that browse and edit a table in a grid.
// Rows are kept by their row id, so each edit reaches exactly its row even when rows are alike; an edit
// that changes the row id itself (a key column that is the table's row id) is followed, so the next edit
// still reaches the row the user is editing. Each row also has a key of the model's own that no edit
// changes. Edits and new rows wait in the model until they are submitted; a removal is written at once.
// A write that finds its row no longer there (another program deleted it) is said, never taken as done. Every
// statement is prepared with bound values; table and column names come only from the window's fixed
// list. Each read and write uses a short-lived connection to the project it was bound to.
#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace kestal {

class TableRowsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    struct Column {
        QString name;    // the field
        QString header;  // the grid's column caption
    };

    TableRowsModel(QString databasePath, QString table, QList<Column> columns, QObject* parent = nullptr);

    // Only the rows whose `column` holds `value` (a Null value matches no row); takes effect on select.
    void setFilter(const QString& column, const QVariant& value);
    // Rows in the order of `column`, which must be one of the model's own columns (rows of equal value
    // keep the table's order); takes effect on select. Without one, rows come in the table's order.
    void setOrder(const QString& column);
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // What one row is to the user ("room", "profile"), for the words of a write that finds its row gone.
    void setRowNoun(const QString& noun) { rowNoun_ = noun; }

    // Reads the rows again; changes not submitted are dropped.
    bool select();
    // Appends a new, empty row (written on submit once something is entered); returns its index.
    int appendRow();
    // Deletes the row from the table now.
    bool deleteRow(int row);
    // Writes every pending edit and new row, all or nothing.
    bool submitAll();
    bool hasPendingChanges() const;
    QString lastError() const { return lastError_; }
    QString databasePath() const { return databasePath_; }
    int columnOf(const QString& name) const;
    // The table's own id of a row, none for a new row not yet written; the row of an id, or -1.
    std::optional<qint64> rowIdOf(int row) const;
    int rowOfId(qint64 rowId) const;
    // The model's own key of a row, which no edit changes and which a select keeps for a row whose id
    // it reads again; the row of a key, or -1.
    std::optional<quint64> keyOf(int row) const;
    int rowOfKey(quint64 key) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Called by bound boxes after they handed their values over: false when one of them was refused
    // (lastError() says why). Writes nothing; submitAll does.
    bool submit() override;

  private:
    struct Row {
        std::optional<qint64> rowId;  // none until a new row is written
        quint64 key = 0;
        QVariantList values;
        QSet<int> changed;
    };

    bool fail(const QString& error);
    bool rowGone();
    bool loadColumnTypes();
    std::optional<QVariant> storedValue(int column, const QVariant& value) const;

    QString databasePath_;
    QString table_;
    QList<Column> columns_;
    QList<bool> integerColumns_;
    QString filterColumn_;
    QVariant filterValue_;
    QString orderColumn_;
    bool filtered_ = false;
    bool readOnly_ = false;
    bool editRefused_ = false;
    QList<Row> rows_;
    quint64 nextKey_ = 1;
    QString rowNoun_;
    QString lastError_;
};

}  // namespace kestal
