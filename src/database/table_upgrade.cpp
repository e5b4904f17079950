#include "table_upgrade.h"

#include "project_tables.h"

#include <QStringList>

namespace kestal::schema {

namespace {

const QString kPrimaryKeyIndex = QStringLiteral("PrimaryKey");

QString columnDefinition(const TableColumn& column) {
    return SqlSession::quoted(column.name) + QLatin1Char(' ') + declaredType(column);
}

}  // namespace

bool TableUpgrade::run(const TableSchema& table) {
    create(table);
    if (!stored_.hasTable(table.name)) {
        // A factory table is never made here. Any other table still missing could not be created (a
        // file that cannot be written): it cannot get its default rows either, and the create's error
        // stands as the seeding's.
        return table.creation == Creation::Never || !table.seedingFailureEndsCheck;
    }
    appendColumns(table);
    // The index goes before the conversions: a table rebuilt would make it again only to lose it.
    dropPrimaryKeyIndex(table);
    if (!convert(table))
        return false;
    return seed(table);
}

void TableUpgrade::create(const TableSchema& table) {
    if (table.creation == Creation::Never || table.columns.isEmpty() || stored_.hasTable(table.name))
        return;
    // The same table as one made with its first column and given the others one by one, without
    // reading the whole schema again for every column.
    QStringList definitions;
    for (const TableColumn& column : table.columns)
        definitions.append(columnDefinition(column));
    const QString sql = QStringLiteral("CREATE TABLE %1 (%2)")
                            .arg(SqlSession::quoted(table.name), definitions.join(QStringLiteral(", ")));
    if (sql_.inSavepoint([&] { return sql_.exec(sql); }))
        stored_.refreshTable(sql_, table.name);
}

void TableUpgrade::appendColumns(const TableSchema& table) {
    const bool skipFirst = table.creation != Creation::Never && !table.appendsFirstColumn;
    bool changed = false;
    for (qsizetype i = skipFirst ? 1 : 0; i < table.columns.size(); ++i) {
        const TableColumn& column = table.columns[i];
        if (stored_.hasColumn(table.name, column.name))
            continue;
        const QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                .arg(SqlSession::quoted(table.name), columnDefinition(column));
        changed |= sql_.inSavepoint([&] { return sql_.exec(sql); });
    }
    if (changed)
        stored_.refreshTable(sql_, table.name);
}

bool TableUpgrade::convert(const TableSchema& table) {
    // The conversions and the one rewrite of the rows they call for stand or fall together.
    TableAccess access(sql_, stored_, table.name);
    const bool converted = sql_.inSavepoint([&] {
        for (const TableStepPtr& step : columnConversions(table)) {
            if (!step->run(access))
                return false;
        }
        return access.rowRewrite().run(access, progress_);
    });
    if (converted)
        return true;
    stored_.refreshTable(sql_, table.name);  // undone: read the columns as they are again
    // A file that may not be written keeps its columns as they are, and its values with them; any other
    // refusal leaves a column the file was let through for.
    return sql_.lastErrorReadOnly();
}

void TableUpgrade::dropPrimaryKeyIndex(const TableSchema& table) {
    if (!table.dropsPrimaryKeyIndex)
        return;
    const QString index = stored_.indexOf(table.name, kPrimaryKeyIndex);
    if (index.isEmpty())
        return;
    const QString sql = QStringLiteral("DROP INDEX %1").arg(SqlSession::quoted(index));
    if (sql_.inSavepoint([&] { return sql_.exec(sql); }))
        stored_.forgetIndex(index);
}

bool TableUpgrade::seed(const TableSchema& table) {
    for (const TableStepPtr& step : table.seeding) {
        TableAccess access(sql_, stored_, table.name);
        if (!sql_.inSavepoint([&] { return step->run(access); }) && table.seedingFailureEndsCheck)
            return false;
    }
    return true;
}

}  // namespace kestal::schema
