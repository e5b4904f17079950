// A project file comes from anywhere: whatever its bytes, the header test, the schema check and the room
// lookup tables must end cleanly; a file that passes the check comes out of it readable by it again, and
// the second check writes nothing. The bytes are loaded into an in-memory database, so a run costs the
// parsing alone.
#include "common/settings.h"
#include "database/database_file_check.h"
#include "database/room_map.h"
#include "database/schema_check.h"

#include <sqlite3.h>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QVariant>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// The connection is made once; each run reopens it (a new in-memory database, cheap) and loads a copy of
// the file's bytes into it. Reopening matters: this SQLite crashes when one connection takes a second
// deserialized database and then reads a table-valued pragma.
sqlite3* openWithCopyOf(QSqlDatabase& database, const uint8_t* data, size_t size) {
    database.close();
    const QVariant handle = database.open() ? database.driver()->handle() : QVariant();
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        std::abort();
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(size));
    if (copy == nullptr)
        std::abort();
    std::memcpy(copy, data, size);
    if (sqlite3_deserialize(connection, "main", copy, static_cast<sqlite3_int64>(size),
                            static_cast<sqlite3_int64>(size),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK)
        std::abort();
    return connection;
}

// What has been written to the database: rows changed, and the schema's version (moved by every change
// of a table or index).
std::pair<sqlite3_int64, sqlite3_int64> writesTo(sqlite3* connection) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_int64 schemaVersion = -1;
    if (sqlite3_prepare_v2(connection, "PRAGMA schema_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        schemaVersion = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return {sqlite3_total_changes64(connection), schemaVersion};
}

}  // namespace

// Every statement of the check allocates a great deal inside the engine and Qt. AddressSanitizer's
// defaults (256 MB of freed memory held back and filled, 30 frames recorded per allocation) make that
// cost far more than the check itself; a smaller quarantine still catches a use after free within a run.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16:max_malloc_fill_size=0:malloc_context_size=8";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!kestal::hasDatabaseFileHeader(QByteArrayView(data, static_cast<qsizetype>(size))))
        return 0;
    // Settings the check reads come from an empty program folder of its own: their defaults.
    static QTemporaryDir programFolder;
    static const bool folderSet = qputenv(kestal::kProgramFolderVariable, programFolder.path().toLocal8Bit());
    (void)folderSet;
    static QSqlDatabase database = [] {
        QSqlDatabase made = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzz"));
        made.setDatabaseName(QStringLiteral(":memory:"));
        return made;
    }();
    sqlite3* connection = openWithCopyOf(database, data, size);
    const auto before = writesTo(connection);
    if (kestal::ensureDatabaseSchema(database).completed) {
        // Checked again only when it wrote something: otherwise the second check would be the first.
        const auto after = writesTo(connection);
        if (after != before &&
            (!kestal::ensureDatabaseSchema(database).completed || writesTo(connection) != after))
            std::abort();
    }
    // The check is one transaction, ended whichever way it went.
    if (!sqlite3_get_autocommit(connection))
        std::abort();
    kestal::makeRoomMap(database);
    return 0;
}
