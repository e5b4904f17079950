#pragma once
// The main window's data control: the project's settings row (table Config) whose room number, house
// number and option bits the main window's boxes show. What the boxes change is written to the row at
// once.
#include "common/record_binding.h"

#include <QString>

namespace kestal {

class ConfigRow {
  public:
    static inline const QString kHouseColumn = QStringLiteral("HouseId");
    static inline const QString kRoomColumn = QStringLiteral("Room");
    static inline const QString kOptionsColumn = QStringLiteral("config2");

    ConfigRow();

    // Binds the row of the database at `databasePath`; false when it cannot be read.
    bool load(const QString& databasePath);
    bool isLoaded() const { return row_.isLoaded(); }
    // The field as its box shows it ("" for an empty field).
    QString text(const QString& column) const;
    // Writes a box's text into its (numeric) field: the number the text starts with, an empty text as
    // an empty field.
    bool write(const QString& column, const QString& boxText);

  private:
    RecordBinding row_;
};

}  // namespace kestal
