#pragma once
// Gives the columns of the program's that a file declares with an older release's type the engine
// would change values by (see storedTypeVerdict) the program's own type: a column of that type is added,
// the values copied into it, the old column dropped and the new one given its name. Every table gets
// this conversion, after its own ones.
#include "table_schema.h"

namespace kestal::schema {

class OlderColumnTypes final : public TableStep {
  public:
    explicit OlderColumnTypes(QList<TableColumn> columns) : columns_(std::move(columns)) {}
    bool run(TableAccess& table) const override;
    QStringList columnsConverted(const StoredSchema& stored, const QString& table) const override;

  private:
    bool convert(TableAccess& table, const TableColumn& column, const QString& storedName) const;

    QList<TableColumn> columns_;
};

}  // namespace kestal::schema
