#pragma once
// The rows of table Rooms in room-number order, as the room editor and Add Rooms work on them: read
// once, each row's fields read as text, written field by field, rows appended and deleted. A written
// row has a bookmark that follows it through every edit, its room number included, and finds it again
// after the rows were read anew. Names of fields come
// only from the fixed list of rooms_fields.h; values are always bound.
#include "database/table_rows_model.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>

namespace kestal::rooms {

class RoomsTable {
  public:
    explicit RoomsTable(const QString& databasePath);

    // Reads the rows again in room-number order. False with lastError() when the table cannot be read.
    bool requery();
    int rowCount() const { return model_.rowCount(); }
    // A field of a row as text; empty for a Null field, a row or a field that is not there.
    QString text(int row, const QString& field) const;
    // None for a row not yet written.
    std::optional<quint64> bookmarkOf(int row) const {
        return model_.rowIdOf(row) ? model_.keyOf(row) : std::nullopt;
    }
    int rowOfBookmark(quint64 bookmark) const { return model_.rowOfKey(bookmark); }

    // Writes the fields of one row (by name); a room number is written as the whole number it stands
    // for, and not at all when it is no number. False with lastError() when the write failed or the
    // table refused a field (the fields it took are written).
    bool write(int row, const QHash<QString, QString>& fields);
    // Appends a row with these fields and writes it. False with lastError(), and no row, when the write
    // failed or the table refused a field.
    bool append(const QHash<QString, QVariant>& fields);
    // Appends an empty row, written once a field of it is written; returns its row.
    int appendEmpty();
    // Deletes a row from the table now.
    bool remove(int row);

    QString lastError() const { return model_.lastError(); }

  private:
    bool setField(int row, const QString& field, const QVariant& value);

    TableRowsModel model_;
};

}  // namespace kestal::rooms
