#pragma once
// Gives the columns of the program's that a file declares with an older release's type the engine
// would change values by (see storedTypeVerdict) the program's own type, values, indexes and all, in the
// table's one row rewrite (see TableRebuild). Every table gets this conversion, after its own ones; a
// column one of those gives a type already keeps it.
#include "table_schema.h"

namespace kestal::schema {

class OlderColumnTypes final : public TableStep {
  public:
    explicit OlderColumnTypes(QList<TableColumn> columns) : columns_(std::move(columns)) {}
    bool run(TableAccess& table) const override;
    QStringList columnsConverted(const StoredSchema& stored, const QString& table) const override;

  private:
    QList<TableColumn> columns_;
};

}  // namespace kestal::schema
