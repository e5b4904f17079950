/*
 * Compares a file's stored schema with the tables the program declares and returns the first
 * mismatch, or an empty result when there is none. checkTableShapes walks the declared tables in
 * order, tableProblem judges how a table's rows are identified, and columnProblem then judges its
 * declared columns. The checks only read the StoredSchema they are given. The list of declared
 * tables is built on first use and shared by later calls.
 */
#include "table_shape_check.h"

#include "project_tables.h"

#include <QStringList>

namespace kestal {

namespace {

struct ProgramTable {
    // Borrowed from projectTables() and kept in a static list, so the list it points into must
    // outlive every check.
    const schema::TableSchema* schema;
    QList<schema::TableColumn> columns;
};

// Every table of the program's with every column it declares.
const QList<ProgramTable>& programTables() {
    static const QList<ProgramTable> tables = [] {
        QList<ProgramTable> all;
        for (const schema::TableSchema& table : schema::projectTables())
            all.append({&table, schema::programColumns(table)});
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

// The columns the upgrade's conversions will give the program's type or make: judged as they will be.
QStringList convertedColumns(const schema::StoredSchema& stored, const schema::TableSchema& table) {
    QStringList converted;
    for (const schema::TableStepPtr& step : schema::columnConversions(table))
        converted += step->columnsConverted(stored, table.name);
    return converted;
}

ProjectFileCheck columnProblem(const schema::StoredSchema& stored, const ProgramTable& table) {
    using Problem = ProjectFileCheck::Problem;
    const QString& name = table.schema->name;
    const std::optional<QString> rowIdColumn = stored.rowIdColumn(name);
    const QStringList converted = convertedColumns(stored, *table.schema);
    for (const schema::TableColumn& column : table.columns) {
        // Only a declared column counts here: a row id column the program doesn't declare passes.
        // This and the next test come before the skip of converted columns, so a conversion
        // excuses neither.
        if (rowIdColumn && rowIdColumn->compare(column.name, Qt::CaseInsensitive) == 0)
            return shapeProblem(Problem::RowIdColumn, name, *rowIdColumn);
        if (stored.hasGeneratedColumn(name, column.name))
            return shapeProblem(Problem::GeneratedColumn, name, column.name);
        if (converted.contains(column.name, Qt::CaseInsensitive))
            continue;
        // A declared column the table lacks is no problem, so only a stored one has its type
        // judged.
        const std::optional<schema::StoredColumn> found = stored.column(name, column.name);
        if (found &&
            schema::storedTypeVerdict(column, found->declaredType) == schema::StoredTypeVerdict::Refused)
            return shapeProblem(Problem::OtherColumnType, name, found->name, found->declaredType,
                                schema::declaredType(column));
    }
    return {};
}

ProjectFileCheck tableProblem(const schema::StoredSchema& stored, const ProgramTable& table) {
    using Problem = ProjectFileCheck::Problem;
    const QString& name = table.schema->name;
    if (!stored.hasRowIds(name))
        return shapeProblem(Problem::NoRowIds, name);
    // A column with one of these names hides the row id from statements that use the name. One is
    // enough to refuse the table: with a column "oid", "rowid" would still reach the row id, yet
    // the table is reported.
    for (const QString& rowId : rowIdNames()) {
        if (const std::optional<schema::StoredColumn> column = stored.column(name, rowId))
            return shapeProblem(Problem::RowIdNamedColumn, name, column->name);
        if (stored.hasGeneratedColumn(name, rowId))
            return shapeProblem(Problem::RowIdNamedColumn, name, rowId);
    }
    return columnProblem(stored, table);
}

}  // namespace

ProjectFileCheck checkTableShapes(const schema::StoredSchema& stored) {
    for (const ProgramTable& table : programTables()) {
        // Asked before hasTable, so that a view is reported and can't be passed over as a missing
        // table.
        if (stored.isView(table.schema->name))
            return shapeProblem(ProjectFileCheck::Problem::ViewInPlaceOfTable, table.schema->name);
        // An older project lacks some tables; the upgrade makes them, and its later tables still count.
        if (!stored.hasTable(table.schema->name))
            continue;
        if (ProjectFileCheck problem = tableProblem(stored, table); !problem.usable())
            return problem;
    }
    return {};
}

}  // namespace kestal
