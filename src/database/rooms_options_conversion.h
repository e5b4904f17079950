#pragma once
// Turns the Rooms column `Options` into long text: its values are copied into a new long-text column
// `Temp` (empty text by default), the old column is kept, data and all, as `Options64`, and `Temp` takes
// the name `Options`. Runs once: afterwards `Options` is long text. A migration an older release left
// half done is finished: with `Temp` (long text in any spelling of the releases, see isLongTextSpelling)
// beside `Options`, the copy is made again and both are renamed; with `Temp` beside `Options64` and no
// `Options`, `Temp` is renamed; either way the new `Options` is given the program's long text. It never
// overwrites a column: with an `Options64` beside `Options`, or a `Temp` of another type, `Options` is
// left as it is. The whole migration is the table's row rewrite (see RowRewrite), so that the rooms, with
// any other column to convert, are rewritten once, and the user's own objects over `Options` go on naming
// the column that holds the options.
#include "table_schema.h"

namespace kestal::schema {

class RoomsOptionsConversion final : public TableStep {
  public:
    bool run(TableAccess& table) const override;
    QStringList columnsConverted(const StoredSchema& stored, const QString& table) const override;
};

}  // namespace kestal::schema
