#pragma once
// Brings one table of the open database up to its definition: create it when missing, append the
// missing columns, drop its "PrimaryKey" index, run its conversions and give it its default rows. Each
// step runs in a savepoint of its own (the conversions of a table together, with the one rewrite of its
// rows they call for): a step that fails is undone and skipped, and the next one runs.
#include "table_schema.h"

namespace kestal::schema {

class TableUpgrade {
  public:
    // `progress` is told how far a long rewrite of a table's rows has come.
    TableUpgrade(SqlSession& sql, StoredSchema& stored, PassProgress progress = {})
        : sql_(sql), stored_(stored), progress_(std::move(progress)) {}

    // False only when the table's default rows, which the whole check needs, could not be written,
    // also because the table itself could not be created, or when a conversion the engine refused left
    // a column the program cannot keep; the engine's error is then in the session's lastError().
    bool run(const TableSchema& table);

  private:
    void create(const TableSchema& table);
    void appendColumns(const TableSchema& table);
    bool convert(const TableSchema& table);
    void dropPrimaryKeyIndex(const TableSchema& table);
    bool seed(const TableSchema& table);

    SqlSession& sql_;
    StoredSchema& stored_;
    PassProgress progress_;
};

}  // namespace kestal::schema
