/*
 * Joins the table groups into one list and adds to a table's own columns and conversions what the
 * factory database and older column types call for.
 */
#include "project_tables.h"

#include "factory_database.h"
#include "older_column_types.h"

namespace kestal::schema {

const QList<TableSchema>& projectTables() {
    // Built once, at the first call, so the returned reference stays valid.
    static const QList<TableSchema> tables = [] {
        QList<TableSchema> all;
        all += radioModuleTables();
        all += mapTemplateTables();
        all += roomTables();
        all += receptionTables();
        all += clockBridgeTables();
        return all;
    }();
    return tables;
}

QList<TableColumn> programColumns(const TableSchema& table) {
    QList<TableColumn> columns = table.columns;
    for (const FactoryTable& factory : factoryTables()) {
        if (factory.name == table.name)
            columns += factory.columns;
    }
    return columns;
}

QList<TableStepPtr> columnConversions(const TableSchema& table) {
    QList<TableStepPtr> steps = table.conversions;
    // Appended last because OlderColumnTypes skips columns the row rewrite already changes.
    steps.append(std::make_shared<OlderColumnTypes>(programColumns(table)));
    return steps;
}

}  // namespace kestal::schema
