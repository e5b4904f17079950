#pragma once
// One table of the project database as data: how it is created, the columns it must have, the index it
// loses, and the steps that fill in its default rows. The schema check drives these definitions.
#include "row_rewrite.h"
#include "stored_schema.h"
#include "table_column.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kestal::schema {

// One table of the open database, as a step works on it.
class TableAccess {
  public:
    TableAccess(SqlSession& sql, StoredSchema& stored, const QString& table)
        : sql_(sql), stored_(stored), table_(table) {}

    const QString& table() const { return table_; }
    QString quotedTable() const { return SqlSession::quoted(table_); }
    SqlSession& sql() { return sql_; }
    bool hasColumn(const QString& column) const { return stored_.hasColumn(table_, column); }
    std::optional<StoredColumn> column(const QString& column) const { return stored_.column(table_, column); }
    void refreshColumns() {
        stored_.refreshTable(sql_, table_);
        lastInsert_ = {};
    }

    // What the table's conversions change in its rows, done in one pass once all of them have said it.
    RowRewrite& rowRewrite() { return rowRewrite_; }

    std::optional<int> rowCount();
    // Adds one row. Only the columns the table has are written, so a missing column costs its value
    // and not the row.
    bool insertRow(const RowValues& values);

  private:
    // The statement of the last row added, kept for the next row with the same columns: a step adds up
    // to hundreds of rows alike.
    struct InsertStatement {
        QStringList columns;  // of the row, in its order
        QList<bool> written;  // whether the table has each of them
        QString sql;
    };

    SqlSession& sql_;
    StoredSchema& stored_;
    QString table_;
    InsertStatement lastInsert_;
    RowRewrite rowRewrite_;
};

// A step of one table of its own (default rows, a repair). Returns false when it failed; the schema check
// then undoes the step. A step that changes the table's columns reads them again (refreshColumns). A
// conversion leaves what it changes in the rows to the table's row rewrite (rowRewrite), which the check
// carries out once every conversion of the table has run.
class TableStep {
  public:
    virtual ~TableStep() = default;
    virtual bool run(TableAccess& table) const = 0;
    // As a conversion: the columns of the stored table `table` that the step will give the program's
    // type, or make. The check made before the upgrade takes them as the step leaves them, not as the
    // file holds them.
    virtual QStringList columnsConverted(const StoredSchema& stored, const QString& table) const {
        Q_UNUSED(stored);
        Q_UNUSED(table);
        return {};
    }
};
using TableStepPtr = std::shared_ptr<const TableStep>;

enum class Creation {
    Never,        // supplied by the factory database; never created
    WhenMissing,  // created when missing, with all its columns at once
};

struct TableSchema {
    QString name;
    Creation creation = Creation::WhenMissing;
    // The first column is appended again, so an older table without it gains it. Otherwise it exists
    // only when the table was created by the check (an older table that lacks it stays so). Tables that
    // are never created append every column.
    bool appendsFirstColumn = true;
    bool dropsPrimaryKeyIndex = false;
    QList<TableColumn> columns = {};
    // Run after the columns are in place and before the index step (a column conversion), ahead of
    // the conversion of older column types every table gets. A conversion that fails for another
    // reason than a file that may not be written ends the whole check: the file was let through
    // because of it.
    QList<TableStepPtr> conversions = {};
    QList<TableStepPtr> seeding = {};
    // A failing seeding step, or a create that leaves the table missing, ends the whole check with the
    // engine's error instead of being skipped.
    bool seedingFailureEndsCheck = false;
};

}  // namespace kestal::schema
