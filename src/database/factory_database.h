#pragma once
// The factory database, the copy a new project starts from (Data/Backup/lights.mdb, produced by the
// build), and the working database under the program folder (Data/lights.mdb).
#include "table_column.h"

#include <QList>
#include <QString>

namespace kestal {

// The settings row of a new project.
inline constexpr int kFactoryCommPort = 1;       // COM1
inline constexpr int kFactoryOptionFlags = 0;    // time-clock menus and Ignore Options button hidden
inline constexpr int kFactoryBridgeOptions = 0;  // bridge link neither enabled nor auto-detected
inline constexpr int kFactoryHouse = 1;
inline constexpr int kFactoryRoom = 4;  // the room of the default Rooms row

// A table the schema check never creates, with the columns the editors bind to that the check does not
// add. Rooms' `Options` is still ordinary text here; the check turns it into long text.
struct FactoryTable {
    QString name;
    QList<schema::TableColumn> columns;
};
// Config, Profiles and Rooms.
const QList<FactoryTable>& factoryTables();

QString factoryDatabasePath();  // Data/Backup/lights.mdb under the program folder
QString workingDatabasePath();  // Data/lights.mdb under the program folder

// Writes a new database file holding only the tables the schema check never creates: Config with its
// settings row, and empty Profiles and Rooms. `path` must not exist yet.
bool createFactoryTables(const QString& path, QString* error = nullptr);
// The factory database: those tables brought up to the full schema by the schema check. Built beside
// `path` and renamed into place. `warning` takes the words for a file in place whose folder the system
// refused to sync (empty when none was refused).
bool buildFactoryDatabase(const QString& path, QString* error = nullptr, QString* warning = nullptr);

// Why the factory database cannot serve as a new project, tested as any project is (a regular file, the
// database header, the engine reading it, no damage, the tables and columns every project holds); empty
// when it can (or when it is not there: copying it then says so).
QString factoryCopyProblem();

// On first start the working database is missing: it becomes a copy of the factory database (written
// to a temporary file and renamed into place), unless that cannot serve (nothing is written then). An
// existing working database is left alone. False when no working database could be provided; `warning`
// as for buildFactoryDatabase.
bool ensureWorkingDatabase(QString* error = nullptr, QString* warning = nullptr);

}  // namespace kestal
