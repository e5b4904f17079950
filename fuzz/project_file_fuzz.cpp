// A project file comes from anywhere: whatever its bytes, the header test, the reading of its stored
// schema, the schema check and the room lookup tables must end cleanly; a file that passes the check comes
// out of it readable by it again, and the second check writes nothing.
//
// Speed: reading a file costs one to two milliseconds under the sanitizers (half of it the engine
// itself: parsing the stored schema and listing the columns), the check of a file that already holds every
// table and column ten times that, and the upgrade of an older one a tenth of a second (hundreds of
// statements that each re-read the schema: the engine's work rather than ours). So under libFuzzer every
// input is read, but only one in eight of the inputs holding the whole schema is checked, picked by a hash
// of the input so that a crash replays; the corpus replay of the ordinary build checks every input. The
// unit tests cover the upgrade of older files. As in the program, a file whose stored schema cannot be read
// goes no further (its check would fail at that reading), and only a checked file gets the room map again.
// The seed of a current file keeps two rows per table in 512-byte pages: every table and column in a
// tenth of the bytes, so libFuzzer copies and mutates little per run.
//
// The bytes are loaded into an in-memory database held in one buffer for every run, so a run costs the
// reading alone.
#include "common/settings.h"
#include "database/database_file_check.h"
#include "database/project_tables.h"
#include "database/room_map.h"
#include "database/schema_check.h"
#include "database/sql_session.h"
#include "database/stored_schema.h"

#include <sqlite3.h>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QVariant>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#ifdef KESTAL_LIBFUZZER
// glibc's own allocator, which AddressSanitizer leaves alone.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);
extern "C" void __libc_free(void* block);
#endif

namespace {

#ifdef KESTAL_LIBFUZZER
// The engine's own memory comes from glibc's allocator rather than the sanitizer's: a read makes
// thousands of small allocations inside the engine (a third of a run, most of it the sanitizer's
// bookkeeping), the engine is not instrumented, and none of that memory is ours to check. What our code
// and Qt allocate stays under the sanitizer. Each block keeps its size in front of it, as the engine asks
// for it back. The leak search cannot see this memory, so the blocks are counted instead: a run must give
// back every one the engine took while the database was open (an unfinished statement keeps some).
namespace engine_heap {

constexpr size_t kHeader = 16;  // keeps the engine's 8-byte alignment

long gBlocks = 0;  // held by the engine now

void* blockOf(void* memory) {
    return static_cast<char*>(memory) - kHeader;
}

void* withSize(void* block, int size) {
    if (block == nullptr)
        return nullptr;
    ++gBlocks;
    *static_cast<sqlite3_int64*>(block) = size;
    return static_cast<char*>(block) + kHeader;
}

void* allocate(int size) {
    return withSize(__libc_malloc(static_cast<size_t>(size) + kHeader), size);
}

void release(void* memory) {
    if (memory != nullptr) {
        --gBlocks;
        __libc_free(blockOf(memory));
    }
}

void* resize(void* memory, int size) {
    void* block = __libc_realloc(blockOf(memory), static_cast<size_t>(size) + kHeader);
    if (block != nullptr)
        --gBlocks;  // the old block became the new one
    return withSize(block, size);
}

int sizeOf(void* memory) {
    return memory == nullptr ? 0 : static_cast<int>(*static_cast<sqlite3_int64*>(blockOf(memory)));
}

int roundUp(int size) {
    return (size + 7) & ~7;
}

int start(void*) {
    return SQLITE_OK;
}

void stop(void*) {}

// Before the engine's first use.
void install() {
    static const sqlite3_mem_methods methods = {allocate, release, resize, sizeOf,
                                                roundUp,  start,   stop,   nullptr};
    if (sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) != SQLITE_OK ||
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) != SQLITE_OK || sqlite3_initialize() != SQLITE_OK)
        std::abort();
}

}  // namespace engine_heap
#endif

// Room for the check's writes past the file's own size; a write beyond it fails as a full disk would.
constexpr size_t kRoomToGrow = 1 << 20;

// The connection is made once; each run opens it (a new in-memory database, cheap) and loads the file's
// bytes into a buffer kept for all runs, so no run maps and clears fresh memory for a copy. A new
// database per run matters: this SQLite crashes when one connection takes a second deserialized database
// and then reads a table-valued pragma.
sqlite3* openWithCopyOf(QSqlDatabase& database, const uint8_t* data, size_t size) {
    static unsigned char* buffer = nullptr;
    static size_t capacity = 0;
    if (capacity < size + kRoomToGrow) {
        std::free(buffer);
        capacity = size + kRoomToGrow;
        buffer = static_cast<unsigned char*>(std::malloc(capacity));
        if (buffer == nullptr)
            std::abort();
    }
    const QVariant handle = database.open() ? database.driver()->handle() : QVariant();
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        std::abort();
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    std::memcpy(buffer, data, size);
    if (sqlite3_deserialize(connection, "main", buffer, static_cast<sqlite3_int64>(size),
                            static_cast<sqlite3_int64>(capacity), 0) != SQLITE_OK)
        std::abort();
    return connection;
}

#ifdef KESTAL_LIBFUZZER
// Whether the file holds every table and column the check would otherwise create or append.
bool holdsWholeSchema(const kestal::schema::StoredSchema& stored) {
    for (const kestal::schema::TableSchema& table : kestal::schema::projectTables()) {
        if (!stored.hasTable(table.name))
            return false;
        for (const kestal::schema::TableColumn& column : table.columns) {
            if (!stored.hasColumn(table.name, column.name))
                return false;
        }
    }
    return true;
}
#endif

// Whether this input also goes through the schema check (see the top of the file).
bool isCheckedInput(const kestal::schema::StoredSchema& stored, const uint8_t* data, size_t size) {
#ifdef KESTAL_LIBFUZZER
    constexpr size_t kOneIn = 8;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The hash first: it is far cheaper than looking up every table and column.
    return std::hash<std::string_view>()(bytes) % kOneIn == 0 && holdsWholeSchema(stored);
#else
    (void)stored;
    (void)data;
    (void)size;
    return true;
#endif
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

// Whether the check completed.
bool checkSchema(QSqlDatabase& database, sqlite3* connection) {
    const auto before = writesTo(connection);
    const bool completed = kestal::ensureDatabaseSchema(database).completed;
    if (completed) {
        // Checked again only when it wrote something: otherwise the second check would be the first.
        const auto after = writesTo(connection);
        if (after != before &&
            (!kestal::ensureDatabaseSchema(database).completed || writesTo(connection) != after))
            std::abort();
    }
    // The check is one transaction, ended whichever way it went.
    if (!sqlite3_get_autocommit(connection))
        std::abort();
    return completed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!kestal::hasDatabaseFileHeader(QByteArrayView(data, static_cast<qsizetype>(size))))
        return 0;
#ifdef KESTAL_LIBFUZZER
    static const bool heapSet = (engine_heap::install(), true);
    (void)heapSet;
#endif
    // Settings the check reads come from an empty program folder of its own: their defaults.
    static QTemporaryDir programFolder;
    static const bool folderSet = qputenv(kestal::kProgramFolderVariable, programFolder.path().toLocal8Bit());
    (void)folderSet;
    static QSqlDatabase database = [] {
        QSqlDatabase made = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzz"));
        made.setDatabaseName(QStringLiteral(":memory:"));
        return made;
    }();
#ifdef KESTAL_LIBFUZZER
    const long engineBlocks = engine_heap::gBlocks;
#endif
    sqlite3* connection = openWithCopyOf(database, data, size);
    {
        kestal::schema::SqlSession sql(database);
        kestal::schema::StoredSchema stored;
        // The program makes the room map only of a project that passed the check, which starts with
        // this reading: a file whose schema cannot be read goes no further.
        if (stored.load(sql)) {
            kestal::makeRoomMap(database);
            if (isCheckedInput(stored, data, size) && checkSchema(database, connection))
                kestal::makeRoomMap(database);
        }
    }
    // A run frees what it allocated (the map of a closed database is empty): libFuzzer runs an input
    // again, and searches the heap for leaks, after every run that allocated more than it freed.
    database.close();
#ifdef KESTAL_LIBFUZZER
    if (engine_heap::gBlocks != engineBlocks)
        std::abort();
#endif
    kestal::makeRoomMap(database);
    return 0;
}
