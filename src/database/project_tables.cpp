#include "project_tables.h"

namespace kestal::schema {

const QList<TableSchema>& projectTables() {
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

}  // namespace kestal::schema
