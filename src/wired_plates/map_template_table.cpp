/*
 * Reads and writes canPlateMaps through two sorts of model. The long-lived model_ is filtered to
 * one kind, and its row numbers are the positions that callers pass in and get back. Adding and
 * listing use a short-lived model without the filter, so they reach every kind. After an add,
 * model_ is loaded again and the new row is looked up in it by row id, because its position there
 * differs from the one in the unfiltered model. The constructor only sets the filter, so load()
 * comes before any use of positions.
 */
#include "map_template_table.h"

#include "database/table_rows_model.h"

namespace kestal {

namespace {

const QString kNameColumn = QStringLiteral("mapName");
const QString kDescriptionColumn = QStringLiteral("mapDescription");
const QString kMapColumn = QStringLiteral("MapData");
const QString kKindColumn = QStringLiteral("MapType");
const QString kTable = QStringLiteral("canPlateMaps");

// The order is fixed: appendTemplate() and rowOf() address the columns by the numbers 0 to 3 in
// the order name, description, map, kind.
QList<TableRowsModel::Column> templateColumns() {
    return {{kNameColumn, kNameColumn},
            {kDescriptionColumn, kDescriptionColumn},
            {kMapColumn, kMapColumn},
            {kKindColumn, kKindColumn}};
}

const QString& columnOf(MapTemplateTable::Field field) {
    switch (field) {
        case MapTemplateTable::Field::Name:
            return kNameColumn;
        case MapTemplateTable::Field::Description:
            return kDescriptionColumn;
        case MapTemplateTable::Field::MapData:
            break;
    }
    return kMapColumn;
}

// Appends `row` to `model`, not yet written; false when the model refuses one of its fields (lastError()).
bool appendTemplate(TableRowsModel& model, const TemplateRow& row) {
    const int at = model.appendRow();
    const QStringList values{row.name, row.description, row.mapData, row.kind};
    bool accepted = true;
    // setData() stands to the left of &&, so the remaining columns are still filled after one is
    // refused, while `accepted` stays false.
    for (int column = 0; column < values.size(); ++column)
        accepted = model.setData(model.index(at, column), values[column]) && accepted;
    return model.submit() && accepted;
}

TemplateRow rowOf(const TableRowsModel& model, int row) {
    const auto text = [&](int column) { return model.data(model.index(row, column)).toString(); };
    return {text(0), text(1), text(2), text(3)};
}

}  // namespace

MapTemplateTable::MapTemplateTable(const QString& databasePath, QString kind)
    : databasePath_(databasePath),
      kind_(std::move(kind)),
      model_(std::make_unique<TableRowsModel>(databasePath, kTable, templateColumns())) {
    model_->setFilter(kKindColumn, kind_);
}

MapTemplateTable::~MapTemplateTable() = default;

bool MapTemplateTable::fail(const QString& error) {
    lastError_ = error;
    return false;
}

bool MapTemplateTable::load() {
    return model_->select() || fail(model_->lastError());
}

int MapTemplateTable::size() const {
    return model_->rowCount();
}

TemplateRow MapTemplateTable::row(int row) const {
    if (row < 0 || row >= size())
        return {};
    return rowOf(*model_, row);
}

// A value equal to the stored one returns true without a write. The row is checked before the
// model is read, so -1 for "no current row" ends in an error text.
bool MapTemplateTable::setField(int row, Field field, const QString& value) {
    const int at = model_->columnOf(columnOf(field));
    if (row < 0 || row >= size())
        return fail(QStringLiteral("No current record."));
    if (model_->data(model_->index(row, at)).toString() == value)
        return true;
    if (!model_->setData(model_->index(row, at), value) || !model_->submitAll()) {
        // The error is copied before select() uses the model again. The select() then drops the
        // refused edit, so the model shows what the table holds.
        const QString error = model_->lastError();
        model_->select();
        return fail(error);
    }
    return true;
}

std::optional<int> MapTemplateTable::add(const TemplateRow& row) {
    // A stored row of another kind also gives nullopt, so an error text left from an earlier call
    // would make that look like a failure.
    lastError_.clear();
    // Written through a model of every kind, so rows of other kinds are added too.
    TableRowsModel all(databasePath_, kTable, templateColumns());
    if (!all.select()) {
        fail(all.lastError());
        return std::nullopt;
    }
    // A template is added whole or not at all.
    if (!appendTemplate(all, row) || !all.submitAll()) {
        fail(all.lastError());
        return std::nullopt;
    }
    // The appended row is the last one of `all`. Its row id is the only link to model_, which
    // numbers just the rows of its own kind.
    const std::optional<qint64> rowId = all.rowIdOf(all.rowCount() - 1);
    load();
    if (!rowId)
        return std::nullopt;
    const int position = model_->rowOfId(*rowId);
    return position >= 0 ? std::optional<int>(position) : std::nullopt;
}

bool MapTemplateTable::addAll(const QList<TemplateRow>& rows, int* lastShown) {
    lastError_.clear();
    *lastShown = -1;
    if (rows.isEmpty())
        return true;
    TableRowsModel all(databasePath_, kTable, templateColumns());
    if (!all.select())
        return fail(all.lastError());
    // Appended rows follow the existing ones in the order of `rows`. With 10 rows before and 3
    // added, `first` is 10 and row 12 of `all` is rows[2].
    const int first = all.rowCount();
    for (const TemplateRow& row : rows) {
        // Leaving here drops `all` with the rows appended so far, before submitAll() has written
        // them.
        if (!appendTemplate(all, row))
            return fail(all.lastError());
    }
    // One transaction: a failure, or the program ending before the commit, adds nothing.
    if (!all.submitAll())
        return fail(all.lastError());
    load();
    // Walks back from the last added row and stops at the first of this kind. If only rows[1] of
    // three matches and `first` is 10, the loop passes 12, takes the row id at 11 and ends.
    for (int at = all.rowCount() - 1; at >= first; --at) {
        if (rows[at - first].kind != kind_)
            continue;
        if (const std::optional<qint64> rowId = all.rowIdOf(at))
            *lastShown = model_->rowOfId(*rowId);
        break;
    }
    return true;
}

bool MapTemplateTable::remove(int row) {
    if (row < 0 || row >= size())
        return fail(QStringLiteral("No current record."));
    return model_->deleteRow(row) || fail(model_->lastError());
}

// Uses a model of its own, so the order by name and the missing filter leave the positions in
// model_ as they are.
std::optional<QList<TemplateRow>> MapTemplateTable::allByName() {
    TableRowsModel all(databasePath_, kTable, templateColumns());
    all.setOrder(kNameColumn);
    if (!all.select()) {
        fail(all.lastError());
        return std::nullopt;
    }
    QList<TemplateRow> rows;
    for (int row = 0; row < all.rowCount(); ++row)
        rows.append(rowOf(all, row));
    return rows;
}

}  // namespace kestal
