#include "project_open.h"

#include "common/message_box.h"
#include "common/project_database.h"
#include "database_file_check.h"
#include "database_integrity.h"
#include "schema_check.h"

#include <QSqlQuery>
#include <QStringList>

namespace kestal {

namespace {

// The tables the schema check never creates: a file without them is no project.
const QStringList kFactoryTables = {QStringLiteral("Config"), QStringLiteral("Profiles"),
                                    QStringLiteral("Rooms")};

}  // namespace

ProjectFileCheck checkProjectFile(const QString& path) {
    DatabaseConnection connection(path);
    if (!connection.isOpen())
        return {};
    QSqlQuery query(connection.database());
    if (!query.prepare(QStringLiteral(
            "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE")))
        return {};
    ProjectFileCheck check{true, {}, {}};
    for (const QString& table : kFactoryTables) {
        query.bindValue(0, table);
        if (!query.exec() || !query.next())
            return {};
        if (query.value(0).toInt() == 0) {
            check.missing = table;
            break;
        }
    }
    query.finish();
    check.damage = databaseDamage(connection.database());
    return check;
}

bool prepareProjectToOpen(const QString& path) {
    if (!checkChosenDatabaseFile(path))
        return false;
    const ProjectFileCheck file = checkProjectFile(path);
    if (!file.readable) {
        reportCorruptDatabaseFile();
        return false;
    }
    if (!file.damage.isEmpty()) {
        reportDamagedDatabase(path, file.damage);
        return false;
    }
    if (!file.missing.isEmpty()) {
        reportMissingProjectTable(path, file.missing);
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
