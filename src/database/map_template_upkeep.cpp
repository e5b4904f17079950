/*
 * Keeps a table of maps in step with a list of templates: one pass over the rows deletes retired
 * names, fills empty types and notes which templates are present, and a second adds the absent
 * ones. A failed statement ends the run with false.
 */
#include "map_template_upkeep.h"

#include <QSet>

namespace kestal::schema {

// The first match wins. A template without a model code needs the exact name; one with a code
// matches any name containing it in either case, so code "ab1" matches "My AB1 map".
int MapTemplateUpkeep::templateFor(const QString& name) const {
    for (int i = 0; i < templates_.size(); ++i) {
        const MapTemplate& t = templates_[i];
        const bool matches =
            t.modelCode.isEmpty() ? name == t.name : name.contains(t.modelCode, Qt::CaseInsensitive);
        if (matches)
            return i;
    }
    return -1;
}

bool MapTemplateUpkeep::run(TableAccess& table) const {
    const QString nameColumn = QStringLiteral("mapName");
    const QString typeColumn = QStringLiteral("MapType");
    const bool hasName = table.hasColumn(nameColumn);
    const bool hasType = table.hasColumn(typeColumn);
    // NULL stands in for an absent column, so the name stays at index 1 and the type at index 2.
    const QString select =
        QStringLiteral("SELECT rowid, %1, %2 FROM %3 ORDER BY rowid")
            .arg(hasName ? SqlSession::quoted(nameColumn) : QStringLiteral("NULL"),
                 hasType ? SqlSession::quoted(typeColumn) : QStringLiteral("NULL"), table.quotedTable());
    const auto rows = table.sql().select(select);
    if (!rows)
        return false;

    QSet<int> present;
    for (const QVariantList& row : *rows) {
        const QVariant& rowid = row[0];
        const bool named = !row[1].isNull();
        const QString name = row[1].toString();
        // Skips the presence test too, so a retired row does not keep its template from being
        // added.
        if (named && retiredNames_.contains(name)) {
            if (!table.sql().exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table.quotedTable()),
                                  {rowid}))
                return false;
            continue;
        }
        if (named) {
            const int found = templateFor(name);
            if (found >= 0)
                present.insert(found);
        }
        // NULL and empty text both count as no type; a stored 0 reads as "0" and is kept.
        if (hasType && row[2].toString().isEmpty()) {
            if (!table.sql().exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                                      .arg(table.quotedTable(), SqlSession::quoted(typeColumn)),
                                  {defaultType_, rowid}))
                return false;
        }
    }

    // Without the name column no row can stand for a template, and the templates added now could never
    // be found again: every check would add them once more. Such a damaged table keeps only its rows.
    if (!hasName)
        return true;
    for (int i = 0; i < templates_.size(); ++i) {
        if (present.contains(i))
            continue;
        // templateFor must find this same template by its own name, or the next run would add it
        // again.
        const MapTemplate& t = templates_[i];
        if (!table.insertRow({{QStringLiteral("MapData"), t.mapData},
                              {nameColumn, t.name},
                              {typeColumn, t.type},
                              {QStringLiteral("mapDescription"), t.description}}))
            return false;
    }
    return true;
}

}  // namespace kestal::schema
