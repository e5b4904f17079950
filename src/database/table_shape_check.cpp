#include "table_shape_check.h"

#include "factory_database.h"
#include "project_tables.h"

#include <QStringList>

namespace kestal {

namespace {

struct ProgramTable {
    QString name;
    QList<schema::TableColumn> columns;
};

// Every table of the program's with every column it declares: those the schema check adds and those the
// factory database brings.
const QList<ProgramTable>& programTables() {
    static const QList<ProgramTable> tables = [] {
        QList<ProgramTable> all;
        for (const schema::TableSchema& table : schema::projectTables()) {
            ProgramTable entry{table.name, table.columns};
            for (const FactoryTable& factory : factoryTables()) {
                if (factory.name == table.name)
                    entry.columns += factory.columns;
            }
            all.append(entry);
        }
        return all;
    }();
    return tables;
}

// The names under which the engine offers a row's id, unless a column takes one of them.
const QStringList& rowIdNames() {
    static const QStringList names{QStringLiteral("rowid"), QStringLiteral("_rowid_"), QStringLiteral("oid")};
    return names;
}

ProjectFileCheck shapeProblem(ProjectFileCheck::Problem problem, const QString& table,
                              const QString& column = {}, const QString& storedType = {},
                              const QString& programType = {}) {
    return {problem, {}, table, column, storedType, programType};
}

ProjectFileCheck tableProblem(const schema::StoredSchema& stored, const ProgramTable& table) {
    using Problem = ProjectFileCheck::Problem;
    if (!stored.hasRowIds(table.name))
        return shapeProblem(Problem::NoRowIds, table.name);
    for (const QString& name : rowIdNames()) {
        if (const std::optional<schema::StoredColumn> column = stored.column(table.name, name))
            return shapeProblem(Problem::RowIdNamedColumn, table.name, column->name);
        if (stored.hasGeneratedColumn(table.name, name))
            return shapeProblem(Problem::RowIdNamedColumn, table.name, name);
    }
    for (const schema::TableColumn& column : table.columns) {
        const std::optional<schema::StoredColumn> found = stored.column(table.name, column.name);
        if (found && !schema::keepsValuesOf(column, found->declaredType))
            return shapeProblem(Problem::OtherColumnType, table.name, found->name, found->declaredType,
                                schema::declaredType(column));
    }
    return {};
}

}  // namespace

ProjectFileCheck checkTableShapes(const schema::StoredSchema& stored) {
    for (const ProgramTable& table : programTables()) {
        if (!stored.hasTable(table.name))
            continue;
        if (ProjectFileCheck problem = tableProblem(stored, table); !problem.usable())
            return problem;
    }
    return {};
}

}  // namespace kestal
