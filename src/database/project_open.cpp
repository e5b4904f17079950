/*
 * Decides whether a file can serve as the project and upgrades it if so. checkProjectFile loads
 * the stored schema, tests the factory tables, then the shapes of the program's tables, and lets
 * damage outweigh both; its answer is a ProjectFileCheck, which reason() turns into words.
 * prepareProjectToOpen runs that check after a first test of the file and before
 * ensureDatabaseSchema, and stops at the first step that fails, so the upgrade is reached only by
 * a file that passed.
 */
#include "project_open.h"

#include "common/project_database.h"
#include "database_file_check.h"
#include "database_integrity.h"
#include "project_tables.h"
#include "project_write_access.h"
#include "schema_check.h"
#include "sql_session.h"
#include "stored_schema.h"
#include "table_shape_check.h"

#include <sqlite3.h>
#include <QList>
#include <QStringList>

namespace kestal {

namespace {

struct FactoryTableShape {
    QString table;
    QStringList columns;
};

// The tables the schema check never creates, and the columns of each that the oldest project the
// program still opens holds: the check never adds them, so a table without one of them is some other
// table of that name, whose columns the check would only pile up.
const QList<FactoryTableShape>& factoryTableShapes() {
    // The order counts: when several tables fail the same test, the first one listed here is the
    // one named in the refusal.
    static const QList<FactoryTableShape> shapes = {
        {QStringLiteral("Config"),
         {QStringLiteral("commport"), QStringLiteral("config2"), QStringLiteral("config3"),
          QStringLiteral("config4"), QStringLiteral("HouseId"), QStringLiteral("Room")}},
        {QStringLiteral("Profiles"), {QStringLiteral("Profile Name"), QStringLiteral("data")}},
        {QStringLiteral("Rooms"),
         {QStringLiteral("RoomNumber"), QStringLiteral("RoomName"), QStringLiteral("PowerUp"),
          QStringLiteral("comment"), QStringLiteral("Options"), QStringLiteral("dimvals1"),
          QStringLiteral("Channel1Description")}},
    };
    return shapes;
}

// The braces fill ProjectFileCheck in the order of its fields: problem, engineText, table, column,
// storedType, programType. A field added or moved there changes what these lists mean.
ProjectFileCheck unreadable(const QString& engineText) {
    return {ProjectFileCheck::Problem::Unreadable, engineText, {}, {}, {}, {}};
}

// A column of the factory table that the upgrade's conversions make, though the file lacks it.
bool isMadeByTheUpgrade(const schema::StoredSchema& stored, const QString& table, const QString& column) {
    for (const schema::TableSchema& schema : schema::projectTables()) {
        if (schema.name != table)
            continue;
        // The conversions are only asked what they would make from the stored schema; none is run,
        // because the check must leave the file unchanged.
        for (const schema::TableStepPtr& step : schema::columnConversions(schema)) {
            if (step->columnsConverted(stored, table).contains(column, Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

// A missing table counts before a misshapen one.
ProjectFileCheck checkFactoryTables(const schema::StoredSchema& stored) {
    using Problem = ProjectFileCheck::Problem;
    for (const FactoryTableShape& shape : factoryTableShapes()) {
        // Tested before hasTable, so that a view is reported as a view and not as a missing table.
        if (stored.isView(shape.table))
            return {Problem::ViewInPlaceOfTable, {}, shape.table, {}, {}, {}};
        if (!stored.hasTable(shape.table))
            return {Problem::MissingTable, {}, shape.table, {}, {}, {}};
    }
    // A second loop, run once all the tables are known to be there: a file without Rooms whose
    // Config also lacks "HouseId" is refused for Rooms.
    for (const FactoryTableShape& shape : factoryTableShapes()) {
        for (const QString& column : shape.columns) {
            if (stored.hasGeneratedColumn(shape.table, column))
                return {Problem::GeneratedColumn, {}, shape.table, column, {}, {}};
            // A column the file lacks is accepted when the upgrade will make it; otherwise an
            // older project would be refused before it could be upgraded.
            if (!stored.hasColumn(shape.table, column) && !isMadeByTheUpgrade(stored, shape.table, column))
                return {Problem::MisshapenTable, {}, shape.table, column, {}, {}};
        }
    }
    return {};
}

}  // namespace

QString ProjectFileCheck::reason() const {
    switch (problem) {
        case Problem::None:
            return {};
        case Problem::Unreadable:
        case Problem::Damaged:
            return engineText;
        case Problem::MissingTable:
            return QStringLiteral("the project has no table '%1'").arg(table);
        case Problem::MisshapenTable:
            // Both names go into one arg call, which fills the markers in a single pass: a table
            // name that itself contains "%2" is shown as it is and not filled with the column.
            return QStringLiteral("the project's table '%1' has no column '%2'").arg(table, column);
        case Problem::NoRowIds:
            return QStringLiteral(
                       "the project's table '%1' was made WITHOUT ROWID: the program finds its "
                       "rows by their row id")
                .arg(table);
        case Problem::RowIdNamedColumn:
            return QStringLiteral(
                       "the project's table '%1' has a column named '%2', the name of the row id "
                       "the program finds its rows by")
                .arg(table, column);
        case Problem::ViewInPlaceOfTable:
            return QStringLiteral("the project's '%1' is a view, where the program keeps a table of its rows")
                .arg(table);
        case Problem::RowIdColumn:
            return QStringLiteral(
                       "the project's table '%1' makes column '%2' its row id (INTEGER PRIMARY KEY): a "
                       "changed value would move the row, which the program finds by its row id")
                .arg(table, column);
        case Problem::GeneratedColumn:
            return QStringLiteral(
                       "the project's table '%1' computes column '%2' from other columns, where the "
                       "program stores values of its own")
                .arg(table, column);
        case Problem::OtherColumnType:
            return QStringLiteral(
                       "the project's table '%1' declares column '%2' as %3, where the program "
                       "keeps %4")
                .arg(table, column, storedType.isEmpty() ? QStringLiteral("no type") : storedType,
                     programType);
    }
    // Each enumerator returns in the switch, so only a value outside the enumeration gets here.
    return {};
}

ProjectFileCheck checkProjectFile(const QString& path) {
    DatabaseConnection connection(path);
    if (!connection.isOpen())
        return unreadable(connection.errorText());
    ProjectFileCheck check;
    {
        // The inner block ends the session and the stored schema before databaseDamage works on
        // the same connection.
        schema::SqlSession sql(connection.database());
        schema::StoredSchema stored;
        // A schema that cannot be loaded ends the check at once, ahead of the search for damage.
        if (!stored.load(sql))
            return unreadable(sql.lastError());
        check = checkFactoryTables(stored);
        // Runs only when the factory tables passed, so its result cannot replace a problem already
        // found.
        if (check.usable())
            check = checkTableShapes(stored);
    }
    // Damage counts first: a damaged file may seem to lack what its damaged pages hold.
    if (const QString damage = databaseDamage(connection.database()); !damage.isEmpty())
        return {ProjectFileCheck::Problem::Damaged, damage, {}, {}, {}, {}};
    return check;
}

bool prepareProjectToOpen(const QString& path) {
    if (!checkChosenDatabaseFile(path))
        return false;
    const ProjectFileCheck file = checkProjectFile(path);
    // A file the engine does not take for a database is corrupt; one it opens but cannot use (a schema
    // it cannot read) is said with the engine's reason, as the start says it.
    if (file.problem == ProjectFileCheck::Problem::Unreadable &&
        file.engineText == QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB))) {
        // ProjectFileCheck carries the engine's words and not its result code, so this case is
        // recognised by comparing the text with SQLite's own for SQLITE_NOTADB.
        reportCorruptDatabaseFile(path);
        return false;
    }
    if (!file.usable()) {
        reportDataFileError(path, file.reason());
        return false;
    }
    // checkProjectFile has just searched this file for damage, so the schema check is told not to
    // do it again. That holds only while the two calls stay in this order.
    const SchemaCheckResult check = ensureDatabaseSchema(path, DamageCheck::DoneByCaller);
    if (!check.completed) {
        if (check.readOnly)
            reportReadOnlyProjectToBeUpgraded(path);
        else
            reportDataFileError(path, check.errorText);
        return false;
    }
    // A read-only file that gets this far did not fail the schema check; the user is told, and the
    // project still opens.
    if (!isProjectFileWritable(path))
        reportReadOnlyProject(path);
    return true;
}

}  // namespace kestal
