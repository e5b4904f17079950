#pragma once
// The map templates of one kind in canPlateMaps, kept by row id; each change is written at once. The
// export and the import's duplicate check see the templates of every kind.
#include "template_file.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kestal {

class TableRowsModel;

class MapTemplateTable {
  public:
    MapTemplateTable(const QString& databasePath, QString kind);
    ~MapTemplateTable();

    // Reads the templates of the kind again. False (no rows) when the table cannot be read.
    bool load();
    int size() const;
    TemplateRow row(int row) const;

    enum class Field { Name, Description, MapData };
    bool setField(int row, Field field, const QString& value);
    // Adds a template (of any kind) and returns its position among this kind's rows, or none when it
    // is of another kind; nullopt with a lastError(), and nothing added, when the table refused one of
    // its fields or the write failed.
    std::optional<int> add(const TemplateRow& row);
    // Adds every row (of any kind) in one transaction: all of them, or none when the table refuses a
    // field or the write fails (false, with a lastError()). `lastShown` gets the position among this kind's
    // rows of the last row of this kind, -1 when none is.
    bool addAll(const QList<TemplateRow>& rows, int* lastShown);
    bool remove(int row);

    // Every template of every kind, ordered by name; none when the table cannot be read.
    std::optional<QList<TemplateRow>> allByName();

    QString lastError() const { return lastError_; }

  private:
    bool fail(const QString& error);

    QString databasePath_;
    QString kind_;
    std::unique_ptr<TableRowsModel> model_;
    QString lastError_;
};

}  // namespace kestal
