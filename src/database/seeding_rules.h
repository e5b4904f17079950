#pragma once
// The generic rules that give a table its default rows.
#include "table_schema.h"

#include <functional>

namespace kestal::schema {

// Adds one row when the table holds none.
class OneRowIfEmpty final : public TableStep {
  public:
    explicit OneRowIfEmpty(std::function<RowValues()> makeRow) : makeRow_(std::move(makeRow)) {}
    bool run(TableAccess& table) const override;

  private:
    std::function<RowValues()> makeRow_;
};

// Gives the table its rows numbered 1 to `count`. With a number column, every missing number is added
// (rows 1 to k present: k + 1 to count), so a deleted row is replaced and no number is doubled. A table
// without a number column is filled up by its row count: holding k rows, rows k + 1 to count are added.
class NumberedRows final : public TableStep {
  public:
    NumberedRows(QString numberColumn, int count, std::function<RowValues(int)> makeRow)
        : numberColumn_(std::move(numberColumn)), count_(count), makeRow_(std::move(makeRow)) {}
    bool run(TableAccess& table) const override;

  private:
    std::optional<QList<int>> missingNumbers(TableAccess& table) const;

    QString numberColumn_;  // empty: the table has none
    int count_;
    std::function<RowValues(int)> makeRow_;
};

// Adds a built-in row when no row's name equals it exactly (letter case included; an empty name never
// matches). A table without the name column gets nothing.
class NamedRow final : public TableStep {
  public:
    NamedRow(QString nameColumn, QString name, std::function<RowValues()> makeRow)
        : nameColumn_(std::move(nameColumn)), name_(std::move(name)), makeRow_(std::move(makeRow)) {}
    bool run(TableAccess& table) const override;

  private:
    QString nameColumn_;
    QString name_;
    std::function<RowValues()> makeRow_;
};

// Fills the empty (Null) columns of the table's first row; a column holding any value, an empty text
// included, keeps it. Other rows are never touched.
class FirstRowFill final : public TableStep {
  public:
    explicit FirstRowFill(RowValues values) : values_(std::move(values)) {}
    bool run(TableAccess& table) const override;

  private:
    RowValues values_;
};

}  // namespace kestal::schema
