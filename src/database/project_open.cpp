#include "project_open.h"

#include "common/message_box.h"
#include "common/project_database.h"
#include "database_file_check.h"
#include "schema_check.h"

#include <QSqlQuery>
#include <QStringList>

namespace kestal {

namespace {

// The tables the schema check never creates: a file without them is no project.
const QStringList kFactoryTables = {QStringLiteral("Config"), QStringLiteral("Profiles"),
                                    QStringLiteral("Rooms")};

}  // namespace

ProjectTablesCheck checkProjectTables(const QString& path) {
    DatabaseConnection connection(path);
    if (!connection.isOpen())
        return {};
    QSqlQuery query(connection.database());
    if (!query.prepare(QStringLiteral(
            "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE")))
        return {};
    for (const QString& table : kFactoryTables) {
        query.bindValue(0, table);
        if (!query.exec() || !query.next())
            return {};
        if (query.value(0).toInt() == 0)
            return {true, table};
    }
    return {true, {}};
}

bool prepareProjectToOpen(const QString& path) {
    if (!checkChosenDatabaseFile(path))
        return false;
    const ProjectTablesCheck tables = checkProjectTables(path);
    if (!tables.readable) {
        reportCorruptDatabaseFile();
        return false;
    }
    if (!tables.missing.isEmpty()) {
        reportMissingProjectTable(path, tables.missing);
        return false;
    }
    const SchemaCheckResult check = ensureDatabaseSchema(path);
    if (!check.completed) {
        showMessage(check.errorText, MessageButtons::Ok, MessageIcon::Critical,
                    QStringLiteral("File Problem"));
        return false;
    }
    return true;
}

}  // namespace kestal
