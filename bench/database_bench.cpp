// The schema check runs at every start and every project open: on a current file it must take a few
// milliseconds. Opening a project whose index passes 100 MB checks it for damage once, in about the time
// the engine takes to read every page (the full check of such a file is shown beside it). On a file holding
// only the factory tables it builds the whole schema. The room lookup tables are built at start-up and by
// many windows: a few milliseconds for a full project, and linear in the rows of the room table.
#include "bench_main.h"
#include "common/project_database.h"
#include "common/settings.h"
#include "database/database_integrity.h"
#include "database/factory_database.h"
#include "database/project_open.h"
#include "database/room_map.h"
#include "database/schema_check.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace kestal;

namespace {

// The database driver is a plugin, loaded only with an application object (made in main); the program
// folder (for settings) is a temporary one.
QTemporaryDir& workFolder() {
    static QTemporaryDir folder;
    static const bool home = qputenv(kProgramFolderVariable, folder.path().toLocal8Bit());
    (void)home;
    return folder;
}

QString workPath(const QString& name) {
    return QDir(workFolder().path()).filePath(name);
}

void checkCurrentFile(benchmark::State& state) {
    const QString file = workPath(QStringLiteral("current.mdb"));
    if (!buildFactoryDatabase(file)) {
        state.SkipWithError("factory database not built");
        return;
    }
    for (auto _ : state) {
        const SchemaCheckResult result = ensureDatabaseSchema(file);
        benchmark::DoNotOptimize(result.completed);
    }
}
BENCHMARK(checkCurrentFile)->Unit(benchmark::kMillisecond);

void checkFactoryOnlyFile(benchmark::State& state) {
    const QString tables = workPath(QStringLiteral("factory-only.mdb"));
    QFile::remove(tables);
    if (!createFactoryTables(tables)) {
        state.SkipWithError("factory tables not written");
        return;
    }
    const QString file = workPath(QStringLiteral("upgraded.mdb"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(file);
        QFile::copy(tables, file);
        state.ResumeTiming();
        const SchemaCheckResult result = ensureDatabaseSchema(file);
        benchmark::DoNotOptimize(result.completed);
    }
}
BENCHMARK(checkFactoryOnlyFile)->Unit(benchmark::kMillisecond);

// A current project whose room table holds 1.6 million rooms of long names with an index on the names:
// the index alone takes more than 100 MB. Made once per run.
QString largeIndexedProject() {
    static const QString file = [] {
        const QString path = workPath(QStringLiteral("large-indexed.kvd"));
        if (!buildFactoryDatabase(path))
            return QString();
        DatabaseConnection connection(path);
        QSqlQuery query(connection.database());
        const bool made =
            query.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1600000) "
                "INSERT INTO Rooms (RoomNumber, RoomName) SELECT i % 1024, "
                "printf('%08d room of a large hotel, with a name long enough to fill its index', i) "
                "FROM n")) &&
            query.exec(QStringLiteral("CREATE INDEX rooms_by_name ON Rooms (RoomName)"));
        return made ? path : QString();
    }();
    return file;
}

qint64 indexBytes(const QString& file) {
    DatabaseConnection connection(file);
    QSqlQuery query(connection.database());
    return query.exec(QStringLiteral("SELECT sum(pgsize) FROM dbstat WHERE name = 'rooms_by_name'")) &&
                   query.next()
               ? query.value(0).toLongLong()
               : -1;
}

// The start's and File > Open's way: the file's test (with the damage check) and the schema check.
void openLargeIndexedProject(benchmark::State& state) {
    const QString file = largeIndexedProject();
    if (file.isEmpty()) {
        state.SkipWithError("large project not written");
        return;
    }
    int checks = 0;
    const DamageCheckWatch watch{[&](const QString&) { ++checks; }, {}};
    setDamageCheckWatch(&watch);
    for (auto _ : state) {
        const bool usable = checkProjectFile(file).usable() &&
                            ensureDatabaseSchema(file, DamageCheck::DoneByCaller).completed;
        if (!usable)
            state.SkipWithError("large project refused");
        benchmark::DoNotOptimize(usable);
    }
    setDamageCheckWatch(nullptr);
    state.counters["checks/opening"] = double(checks) / double(state.iterations());
    state.counters["index MB"] = double(indexBytes(file)) / (1 << 20);
    state.counters["file MB"] = double(QFileInfo(file).size()) / (1 << 20);
}
BENCHMARK(openLargeIndexedProject)->Unit(benchmark::kMillisecond)->Iterations(3);

// What one opening cost before: the full check of the whole file (it ran twice).
void fullCheckOfLargeIndexedProject(benchmark::State& state) {
    const QString file = largeIndexedProject();
    if (file.isEmpty()) {
        state.SkipWithError("large project not written");
        return;
    }
    DatabaseConnection connection(file);
    for (auto _ : state) {
        QSqlQuery query(connection.database());
        const bool ok = query.exec(QStringLiteral("PRAGMA integrity_check(1)")) && query.next();
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(fullCheckOfLargeIndexedProject)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int kDescribedChannels = 15;  // every channel description the room table has

// A current project whose room table holds `rows` rows with every channel described, their room
// numbers running from `lowest` to `highest` and again.
bool writeRooms(const QString& file, int rows, int lowest, int highest) {
    QFile::remove(file);
    if (!buildFactoryDatabase(file))
        return false;
    DatabaseConnection connection(file);
    QSqlDatabase& database = connection.database();
    QString columns = QStringLiteral("RoomNumber, RoomName");
    QString values = QStringLiteral("?, ?");
    for (int channel = 1; channel <= kDescribedChannels; ++channel) {
        columns += QStringLiteral(", Channel%1Description").arg(channel);
        values += QStringLiteral(", ?");
    }
    if (!database.transaction())
        return false;
    QSqlQuery query(database);
    query.exec(QStringLiteral("DELETE FROM Rooms"));
    if (!query.prepare(QStringLiteral("INSERT INTO Rooms (%1) VALUES (%2)").arg(columns, values)))
        return false;
    for (int row = 0; row < rows; ++row) {
        const int room = lowest + row % (highest - lowest + 1);
        query.addBindValue(room);
        query.addBindValue(QStringLiteral("Room %1").arg(rows - row));
        for (int channel = 1; channel <= kDescribedChannels; ++channel)
            query.addBindValue(QStringLiteral("Room %1 channel %2").arg(room).arg(channel));
        if (!query.exec())
            return false;
    }
    return database.commit();
}

void buildRoomMap(benchmark::State& state, int lowest, int highest) {
    const int rows = static_cast<int>(state.range(0));
    const QString file = workPath(QStringLiteral("rooms-%1-%2-%3.mdb").arg(rows).arg(lowest).arg(highest));
    if (!writeRooms(file, rows, lowest, highest)) {
        state.SkipWithError("room table not written");
        return;
    }
    gDatabasePath = file;
    for (auto _ : state) {
        makeRoomMap();
        benchmark::DoNotOptimize(gRoomPresent);
    }
    state.SetComplexityN(rows);
    state.counters["rows/s"] = benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate);
}

// Rooms numbered 0 to 1024, every number the tables hold (1 to 255 are listed): 1,025 rooms, then
// larger tables to show it stays linear.
void buildRoomMapOfAllRoomNumbers(benchmark::State& state) {
    buildRoomMap(state, 0, kRoomMapRooms);
}
BENCHMARK(buildRoomMapOfAllRoomNumbers)
    ->Arg(1)
    ->Arg(kRoomMapRooms + 1)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// The dearest rows: every one names a listed room (1 to 255).
void buildRoomMapOfListedRooms(benchmark::State& state) {
    buildRoomMap(state, 1, 255);
}
BENCHMARK(buildRoomMapOfListedRooms)
    ->Arg(kRoomMapRooms + 1)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace

KESTAL_BENCHMARK_MAIN(QCoreApplication)
