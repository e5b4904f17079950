#pragma once
// Upkeep of the map-template table: every row gets a type, two retired template names are removed, and
// each built-in template is added unless a row already stands for it (a table without the name column
// gets none).
#include "table_schema.h"

#include <QStringList>

namespace kestal::schema {

struct MapTemplate {
    QString name;
    // A row stands for this template when its name contains `modelCode` (any letter case), or, without
    // a model code, when its name equals `name` exactly.
    QString modelCode;
    QString type;
    QString description;
    QString mapData;
};

class MapTemplateUpkeep final : public TableStep {
  public:
    MapTemplateUpkeep(QList<MapTemplate> templates, QStringList retiredNames, QString defaultType)
        : templates_(std::move(templates)),
          retiredNames_(std::move(retiredNames)),
          defaultType_(std::move(defaultType)) {}
    bool run(TableAccess& table) const override;

    // The template a row of this name stands for, or -1.
    int templateFor(const QString& name) const;

  private:
    QList<MapTemplate> templates_;
    QStringList retiredNames_;  // rows of exactly these names are deleted
    QString defaultType_;       // the type of a row that has none
};

}  // namespace kestal::schema
