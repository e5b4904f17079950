// The time clock's transfers in this process against the simulated clock: the upload of 136 events (17
// blocks) and the download of four full pages with the replacement of the project's table; "Upload All"
// of the 64 macros (128 blocks) and "Download All" (32 pages with the rows' writes).
// The program's own time is set against the time the same bytes take on a 9600-baud line (ten bits a
// byte), as the counter "of_9600_line". The download's time includes the disk's syncs of its one
// transaction; TMPDIR=/dev/shm leaves them out.
#include "bench_cable.h"
#include "bench_main.h"
#include "clock_event_table.h"
#include "clock_event_transfer.h"
#include "clock_memory_map.h"
#include "common/number_text.h"
#include "common/project_database.h"
#include "device_identity.h"
#include "link/block_transfer.h"
#include "link/link_state.h"
#include "macro_step.h"
#include "macro_table.h"
#include "macro_transfer.h"
#include "sim_device_memory.h"
#include "sim_time_clock.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>

using namespace kestal;

namespace {

// The clock behind a fake cable link.
struct Bench {
    // The simulated memory is built on the cable's simulator, and the database is copied into the
    // cable's folder. The path, presence and version are globals, so they are set here before a
    // transfer runs.
    Bench() : memory(cable.sim, kDefaultWriteGuard) {
        database = cable.folder.filePath(QStringLiteral("lights.mdb"));
        QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), database);
        // QFile::copy carries over the source's permissions, so a read-only factory file would
        // give a copy that the transfers could not write to.
        QFile::setPermissions(database, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        gDatabasePath = database;
        sim::addTimeClock(cable.sim, memory);
        gTimeClockPresent = true;
        gTimeClockVersion = 10500;
    }
    // The globals outlive this struct, so the next benchmark in the process would otherwise start
    // with this one's database path.
    ~Bench() {
        resetDeviceIdentity();
        gDatabasePath.clear();
    }

    // Must stay ahead of the memory: members are built in the order of declaration and destroyed
    // in reverse, and the memory is constructed from cable.sim.
    kestal::bench::BenchCable cable;
    QString database;
    sim::SimDeviceMemory memory;
    SilentProgress progress;
};

// 136 events of every kind.
void storeEvents(const QString& database) {
    DatabaseConnection connection(database);
    // One transaction spans the delete and the inserts, so there is a single commit instead of one
    // for each row.
    connection.database().transaction();
    QSqlQuery query(connection.database());
    query.exec(QStringLiteral("DELETE FROM Events"));
    for (int i = 0; i < clock_memory::kEventSlotsWritten; ++i) {
        query.prepare(
            QStringLiteral("INSERT INTO Events (Enable, Room, Channel, Type, Scene, Level, Macro, Trigger, "
                           "Hour, Minute, DOW, DDOffset, Comment) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        // The order follows the column list, with Comment bound last. Each remainder keeps its
        // column in range: row 135 gets room 135, channel 7, level 34, macro 8, 15:15 and a
        // DDOffset of 135 % 119 - 59 = -43. DDOffset runs from -59 to 59, macro from 1 to 64.
        for (int value : {i % 2, i % 256, i % 16, i % 3, i % 5, i % 101, 1 + i % 64, i % 3, i % 24, i % 60,
                          i % 128, i % 119 - 59})
            query.addBindValue(value);
        query.addBindValue(QStringLiteral("Event %1").arg(i));
        query.exec();
    }
    connection.database().commit();
}

void BM_UploadEvents(benchmark::State& state) {
    Bench bench;
    storeEvents(bench.database);
    // Sums the transfers alone; storing the events happens before the loop and is not counted.
    qint64 programNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (uploadEvents(bench.database, bench.progress) != TransferOutcome::Done) {
            state.SkipWithError("upload failed");
            return;
        }
        programNs += timer.nsecsElapsed();
    }
    kestal::bench::reportAgainst9600Line(state, bench.cable.lineBytes, programNs);
}
BENCHMARK(BM_UploadEvents)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DownloadEvents(benchmark::State& state) {
    Bench bench;
    storeEvents(bench.database);
    SilentProgress progress;
    // The download takes its events from the simulated clock, so the clock has to be filled first.
    uploadEvents(bench.database, progress);
    // Drops the bytes of the filling upload, which would otherwise be set against the download's
    // time.
    bench.cable.lineBytes = 0;
    qint64 programNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (downloadEvents(bench.database, bench.progress) != TransferOutcome::Done) {
            state.SkipWithError("download failed");
            return;
        }
        programNs += timer.nsecsElapsed();
    }
    kestal::bench::reportAgainst9600Line(state, bench.cable.lineBytes, programNs);
    QString error;
    // A failed read becomes an empty list and so fails the size check as well. The check comes
    // after the loop, outside the measured time.
    if (readEventRows(bench.database, &error).value_or(QList<EventRow>()).size() !=
        clock_memory::kEventSlotsRead)
        state.SkipWithError("the table does not hold the clock's events");
}
// Real time, because waiting for the disk is not processor time.
BENCHMARK(BM_DownloadEvents)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every macro's 32 steps, each different.
void storeMacros(const QString& database) {
    DatabaseConnection connection(database);
    connection.database().transaction();
    QSqlQuery query(connection.database());
    // The rows are updated in place and found by their rank in rowid order, so the rowids need
    // neither start at a given number nor be free of gaps. Macro 0 is the first row.
    for (int macro = 0; macro < clock_memory::kMacroCount; ++macro) {
        QString halves[2];
        for (int step = 0; step < kMacroSteps; ++step) {
            // The third byte wraps at 256, so step 16 gives 259, stored as 03, the same as step 0;
            // the fourth byte, the step itself, still tells them apart. Macro 63, step 16 is
            // therefore 01 3F 03 10.
            const uint8_t bytes[4] = {0x01, uint8_t(macro), uint8_t(step * 16 + 3), uint8_t(step)};
            // Integer division picks the half: 0 for the first kStepsPerHalf steps, 1 for the
            // rest.
            halves[step / kStepsPerHalf] += hexText(bytes, 4);
        }
        query.prepare(
            QStringLiteral("UPDATE Macro SET macroData1 = ?, macroData2 = ? WHERE rowid = "
                           "(SELECT rowid FROM Macro ORDER BY rowid LIMIT 1 OFFSET ?)"));
        query.addBindValue(halves[0]);
        query.addBindValue(halves[1]);
        query.addBindValue(macro);
        query.exec();
    }
    connection.database().commit();
}

void BM_UploadAllMacros(benchmark::State& state) {
    Bench bench;
    storeMacros(bench.database);
    qint64 programNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (uploadAllMacros(bench.database, bench.progress) != TransferOutcome::Done) {
            state.SkipWithError("upload failed");
            return;
        }
        programNs += timer.nsecsElapsed();
    }
    kestal::bench::reportAgainst9600Line(state, bench.cable.lineBytes, programNs);
}
BENCHMARK(BM_UploadAllMacros)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DownloadAllMacros(benchmark::State& state) {
    Bench bench;
    storeMacros(bench.database);
    // Puts the macros into the simulated clock for the download to fetch; the byte count is then
    // cleared so that this traffic is left out.
    uploadAllMacros(bench.database, bench.progress);
    bench.cable.lineBytes = 0;
    qint64 programNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (downloadAllMacros(bench.database, bench.progress) != TransferOutcome::Done) {
            state.SkipWithError("download failed");
            return;
        }
        programNs += timer.nsecsElapsed();
    }
    kestal::bench::reportAgainst9600Line(state, bench.cable.lineBytes, programNs);
    QString error;
    const QList<MacroRow> rows = readMacroRows(bench.database, &error).value_or(QList<MacroRow>());
    // The size is compared first, so last() is not reached on the empty list that a failed read
    // leaves. The eight digits are the first step of the last macro's second half: macro 63 is 3F
    // and step 16 is 10. A match shows that both the macro order and the split into halves
    // survived the trip.
    if (rows.size() != clock_memory::kMacroCount || rows.last().data2.left(8) != QStringLiteral("013F0310"))
        state.SkipWithError("the table does not hold the clock's macros");
}
BENCHMARK(BM_DownloadAllMacros)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

KESTAL_BENCHMARK_MAIN(QCoreApplication)
