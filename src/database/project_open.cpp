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

bool holdsFactoryTables(const QString& path) {
    DatabaseConnection connection(path);
    if (!connection.isOpen())
        return false;
    QSqlQuery query(connection.database());
    if (!query.prepare(QStringLiteral(
            "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE")))
        return false;
    for (const QString& table : kFactoryTables) {
        query.bindValue(0, table);
        if (!query.exec() || !query.next() || query.value(0).toInt() == 0)
            return false;
    }
    return true;
}

}  // namespace

bool prepareProjectToOpen(const QString& path) {
    if (!checkChosenDatabaseFile(path))
        return false;
    if (!holdsFactoryTables(path)) {
        reportCorruptDatabaseFile();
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
