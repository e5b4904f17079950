/*
 * Collects what several conversions want changed in one table, then hands it all to a single
 * TableRebuild. The changes are keyed by the column names of the table as it stands, whatever a
 * column is renamed to. newNameOf looks from the old table to the new one and sourceOf from the
 * new to the old. Nothing touches the table before run.
 */
#include "row_rewrite.h"

#include "table_rebuild.h"
#include "table_schema.h"

#include <algorithm>

namespace kestal::schema {

namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

// Finds or appends the one entry of a column, so a retype and a rename of it end up together. The
// reference holds only until the next append to changes_.
RowRewrite::Change& RowRewrite::changeOf(const QString& column) {
    const auto found = std::find_if(changes_.begin(), changes_.end(),
                                    [&](const Change& c) { return sameName(c.column, column); });
    if (found != changes_.end())
        return *found;
    changes_.append({column, std::nullopt, std::nullopt});
    return changes_.last();
}

void RowRewrite::retype(const QString& column, const QString& declaredType) {
    changeOf(column).declaredType = declaredType;
}

void RowRewrite::rename(const QString& column, const QString& name) {
    changeOf(column).name = name;
}

void RowRewrite::add(const Added& column) {
    added_.append(column);
}

void RowRewrite::copy(const QString& from, const QString& to) {
    copies_.append({from, to});
}

bool RowRewrite::changes(const QString& column) const {
    return std::any_of(changes_.begin(), changes_.end(),
                       [&](const Change& change) { return sameName(change.column, column); });
}

QString RowRewrite::newNameOf(const QString& column) const {
    for (const Change& change : changes_) {
        if (sameName(change.column, column) && change.name)
            return *change.name;
    }
    return column;
}

// The order matters. With Options renamed to Options64, a new Options added and a copy from
// Options to Options, the copy must be found first, or the added column would count as having no
// source. Options64 then finds Options through the rename.
QString RowRewrite::sourceOf(const QString& column) const {
    for (const Copy& copy : copies_) {
        if (sameName(copy.to, column))
            return copy.from;
    }
    for (const Change& change : changes_) {
        if (sameName(change.name.value_or(change.column), column))
            return change.column;
    }
    for (const Added& added : added_) {
        if (sameName(added.name, column))
            return {};
    }
    return column;
}

bool RowRewrite::run(TableAccess& table, const PassProgress& progress) const {
    if (isEmpty())
        return true;
    const bool rebuilt = TableRebuild(table, *this).run(progress);
    // Done after a failed rebuild as well.
    table.refreshColumns();
    return rebuilt;
}

}  // namespace kestal::schema
