/*
 * Builds the factory project file and, when no working project exists, copies it into place as
 * one. buildFactoryDatabase creates the basic tables in a partial file, lets the schema check
 * complete them and then renames the result. ensureWorkingDatabase has factoryCopyProblem test the
 * finished file before it copies it through a staged file. Both write under another name first, so
 * a failure partway leaves no half-written file under the final one. Errors travel as a false
 * result with text in an optional string.
 */
#include "factory_database.h"

#include "common/project_database.h"
#include "common/settings.h"
#include "common/staged_file.h"
#include "database_file_check.h"
#include "project_copy.h"
#include "project_open.h"
#include "schema_check.h"
#include "sql_session.h"
#include "table_column.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace kestal {

namespace {

using schema::integerColumn;
using schema::TableColumn;
using schema::textColumn;

// The loops bring Rooms to 28 columns: 5 listed, 4 scene names, 4 dimvals and 15 channel
// descriptions. createFactoryTables declares them in this order.
QList<FactoryTable> makeFactoryTables() {
    FactoryTable config{QStringLiteral("Config"),
                        {integerColumn(QStringLiteral("commport")), integerColumn(QStringLiteral("config2")),
                         integerColumn(QStringLiteral("config3")), textColumn(QStringLiteral("config4"), 64),
                         integerColumn(QStringLiteral("HouseId")), integerColumn(QStringLiteral("Room"))}};
    FactoryTable profiles{
        QStringLiteral("Profiles"),
        {textColumn(QStringLiteral("Profile Name"), 50), textColumn(QStringLiteral("data"), 64)}};
    FactoryTable rooms{
        QStringLiteral("Rooms"),
        {integerColumn(QStringLiteral("RoomNumber")), textColumn(QStringLiteral("RoomName"), 50),
         textColumn(QStringLiteral("PowerUp"), 16), textColumn(QStringLiteral("comment"), 64),
         textColumn(QStringLiteral("Options"), 255)}};
    for (int scene = 1; scene <= 4; ++scene)
        rooms.columns.append(textColumn(QStringLiteral("scene%1Name").arg(scene), 50));
    for (int scene = 1; scene <= 4; ++scene)
        rooms.columns.append(textColumn(QStringLiteral("dimvals%1").arg(scene), 16));
    for (int channel = 1; channel <= 15; ++channel)
        rooms.columns.append(textColumn(QStringLiteral("Channel%1Description").arg(channel), 50));
    return {config, profiles, rooms};
}

// Returns false so that a caller can report and leave in one statement; a null `error` drops the
// text.
bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

}  // namespace

const QList<FactoryTable>& factoryTables() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<FactoryTable> tables = makeFactoryTables();
    return tables;
}

QString factoryDatabasePath() {
    return programPath(QStringLiteral("Data/Backup/lights.mdb"));
}

QString workingDatabasePath() {
    return programPath(QStringLiteral("Data/lights.mdb"));
}

// NewOnly makes the open fail when the path already exists, so the tables are not added to a file
// that was there before.
bool createFactoryTables(const QString& path, QString* error) {
    QFile file(path);
    // An empty file is an empty database; the connection opens only files that exist.
    if (!file.open(QIODevice::NewOnly))
        return fail(error, file.errorString());
    file.close();
    DatabaseConnection connection(path);
    if (!connection.isOpen())
        return fail(error, connection.errorText());
    schema::SqlSession sql(connection.database());
    for (const FactoryTable& table : factoryTables()) {
        QStringList definitions;
        // Names have to be quoted: "Profile Name" contains a space, which would otherwise end the
        // name in the statement.
        for (const TableColumn& column : table.columns)
            definitions.append(schema::SqlSession::quoted(column.name) + QLatin1Char(' ') +
                               schema::declaredType(column));
        if (!sql.exec(
                QStringLiteral("CREATE TABLE %1 (%2)")
                    .arg(schema::SqlSession::quoted(table.name), definitions.join(QStringLiteral(", ")))))
            return fail(error, sql.lastError());
    }
    // The values are bound by position, so their order must follow the column list in the
    // statement.
    if (!sql.exec(
            QStringLiteral("INSERT INTO \"Config\" (commport, config2, config3, config4, HouseId, Room) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {kFactoryCommPort, kFactoryOptionFlags, kFactoryBridgeOptions, schema::emptyText(), kFactoryHouse,
             kFactoryRoom}))
        return fail(error, sql.lastError());
    return true;
}

bool buildFactoryDatabase(const QString& path, QString* error, QString* warning) {
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath()))
        return fail(error, QStringLiteral("Cannot create folder '%1'.").arg(target.absolutePath()));
    const QString partial = path + QStringLiteral(".partial");
    // A partial file left by an interrupted run would make the NewOnly open in createFactoryTables
    // fail.
    QFile::remove(partial);
    if (!createFactoryTables(partial, error))
        return false;
    // The check works on the partial file, so `path` receives a database only once its schema is
    // complete.
    const SchemaCheckResult check = ensureDatabaseSchema(partial);
    if (!check.completed)
        return fail(error, check.errorText);
    const FilePlacement placed = placeStaged(partial, path);
    if (!placed)
        return fail(error,
                    QStringLiteral("Cannot rename '%1' to '%2': %3").arg(partial, path, placed.reason()));
    if (warning)
        *warning = placed.warning();
    return true;
}

// Each test prepares the next: only a regular file is opened, and only one with the database
// header goes on to the full project check.
QString factoryCopyProblem() {
    const QString path = factoryDatabasePath();
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    // A pipe or device in its place could keep the start waiting for ever.
    if (!info.isFile())
        return QStringLiteral("not a regular file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    // The engine takes an empty file for an empty database.
    if (!hasDatabaseFileHeader(file.read(kDatabaseHeaderLength)))
        return QStringLiteral("Database file corrupt.");
    file.close();
    return checkProjectFile(path).reason();
}

bool ensureWorkingDatabase(QString* error, QString* warning) {
    const QString working = workingDatabasePath();
    if (QFileInfo::exists(working))
        return true;
    // This only names the file; it is opened further down, after factoryCopyProblem has tested it
    // through handles of its own.
    QFile factory(factoryDatabasePath());
    // A damaged copy would only give a damaged project.
    if (const QString problem = factoryCopyProblem(); !problem.isEmpty())
        return fail(error, QStringLiteral("%1: %2").arg(factory.fileName(), problem));
    if (!factory.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("%1: %2").arg(factory.fileName(), factory.errorString()));
    QDir().mkpath(QFileInfo(working).absolutePath());
    // A project holds the reception password's hash: readable by its owner only.
    StagedFile copy(working);
    // The permissions are given at the open, before the first block is written, not after the copy
    // is complete.
    if (!copy.open(kProjectFilePermissions))
        return fail(error, QStringLiteral("%1: %2").arg(working, copy.errorString()));
    // Copies in blocks of up to 65536 bytes, so the file is not held in memory whole: 150000 bytes
    // take two full blocks and one of 18928.
    while (!factory.atEnd()) {
        const QByteArray block = factory.read(1 << 16);
        // An empty block before the end of the file means that the read failed; without this test
        // the loop could go round for ever. The write is then not tried, so block.isEmpty() also
        // tells which of the two files the message must name.
        if (block.isEmpty() || !copy.write(block)) {
            // Taken before the cancel, whose own words would replace the system's.
            const QString why = block.isEmpty() ? factory.errorString() : copy.errorString();
            copy.cancel();
            return fail(error,
                        QStringLiteral("%1: %2").arg(block.isEmpty() ? factory.fileName() : working, why));
        }
    }
    // Up to here nothing stands under the working name, so a copy that failed earlier lets the
    // next start try again.
    const FilePlacement placed = copy.place();
    if (!placed)
        return fail(error, QStringLiteral("%1: %2").arg(working, placed.reason()));
    if (warning)
        *warning = placed.warning();
    return true;
}

}  // namespace kestal
