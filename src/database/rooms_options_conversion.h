#pragma once
// Turns the Rooms column `Options` into long text: its values are copied into a new long-text column
// (empty text by default), the old column is kept, data and all, as `Options64`, and the new one takes
// the name `Options`. Runs once: afterwards `Options` is long text. It never overwrites a column: with
// an `Options64` or `Temp` already there, `Options` is left as it is.
#include "table_schema.h"

namespace kestal::schema {

class RoomsOptionsConversion final : public TableStep {
  public:
    bool run(TableAccess& table) const override;
};

}  // namespace kestal::schema
