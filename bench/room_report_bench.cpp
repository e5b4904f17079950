// The room report of a large project, as Rich Text and as CSV: 1,000 and 3,000 rooms of 15 described
// channels each, every scene level, flag and fade rate set. The time of the whole report from the
// project file to the file written, and the peak memory it takes ("peak_mb", above what the process held
// before), which should not grow with the number of rooms.
#include "bench_main.h"
#include "bench_project.h"
#include "common/settings.h"
#include "peak_memory.h"
#include "room_report.h"
#include "rooms_fields.h"
#include "rooms_row_codec.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <map>
#include <memory>

using namespace kestal;
using namespace kestal::rooms;

namespace {

// The factory project with `rooms` rooms in place of its own.
class LargeProject {
  public:
    explicit LargeProject(int rooms)
        : project([rooms](QSqlDatabase& database) {
              QSqlQuery(database).exec(QStringLiteral("DELETE FROM Rooms"));
              QStringList fields{kRoomNumberField, kRoomNameField, kPowerUpField, kRoomFlagsField};
              for (int scene = 1; scene <= kReportScenes; ++scene)
                  fields << sceneLevelsField(scene);
              for (int c = 1; c <= kRoomChannels; ++c)
                  fields << channelDescriptionField(c);
              for (int entry = 0; entry < kRoomEntries; ++entry)
                  fields << fadeRatesField(entry);
              QSqlQuery insert = bench::insertInto(database, QStringLiteral("Rooms"), fields);
              for (int room = 1; room <= rooms; ++room) {
                  // Values are bound by position, in the order of the same list that named the
                  // columns, so a field added to the list keeps its place without further change
                  // here. After exec the next addBindValue starts again at the first placeholder.
                  for (const QString& field : fields)
                      insert.addBindValue(value(field, room));
                  insert.exec();
              }
          }) {}
    QString path() const { return project.path(); }
    QString file(const QString& name) const { return project.dir.filePath(name); }

    bench::BenchProject project;

  private:
    // Finds the value by comparing the field's name with each known one. A name that matches none
    // falls through to the fade rates at the end, so a new kind of field needs its own branch
    // before that.
    static QVariant value(const QString& field, int room) {
        if (field == kRoomNumberField)
            return room;
        // The comma makes the name one that cannot stand unquoted in a comma-separated line.
        if (field == kRoomNameField)
            return QStringLiteral("Guest room %1, east wing").arg(room);
        if (field == kPowerUpField)
            return QStringLiteral("A591234500000000");
        // One flag is set per room and its place moves with the room number: room 1 and room 61
        // both mark index 1.
        if (field == kRoomFlagsField)
            return QString(kRoomFlagLength, QLatin1Char('0')).replace(room % 60, 1, QLatin1Char('3'));
        for (int scene = 1; scene <= kReportScenes; ++scene) {
            if (field == sceneLevelsField(scene)) {
                SceneLevels levels{};
                // The remainder keeps levels within 0 to 100. Room 100, first channel, scene 1
                // gives 113 % 101 = 12.
                for (int c = 0; c < kRoomChannels; ++c)
                    levels[c] = (room + c * 7 + scene * 13) % 101;
                return encodeSceneLevels(levels);
            }
        }
        // Braces delimit groups in Rich Text and the accented letter lies outside ASCII, so
        // neither can be copied into that format as it stands.
        for (int c = 1; c <= kRoomChannels; ++c) {
            if (field == channelDescriptionField(c))
                return QStringLiteral("Room %1 {circuit %2} wall lights \u00e9").arg(room).arg(c);
        }
        // Rooms 3, 6, 9 and so on carry the rates written out, the others the word "Default", so
        // the report meets both forms.
        return (room % 3 == 0) ? QString::fromLatin1(kBuiltInFadeRates) : QStringLiteral("Default");
    }
};

// Each size is built on first use and kept until the process ends, so the rtf and csv runs of one
// size share a project and the timed loop never builds one.
const LargeProject& project(int rooms) {
    static std::map<int, std::unique_ptr<LargeProject>> made;
    auto& one = made[rooms];
    if (!one)
        one = std::make_unique<LargeProject>(rooms);
    return *one;
}

void BM_RoomReport(benchmark::State& state) {
    // Static because the environment variable goes on naming this folder after the function
    // returns.
    static QTemporaryDir programFolder;
    qputenv(kProgramFolderVariable, programFolder.path().toLocal8Bit());
    const int rooms = int(state.range(0));
    const bool richText = state.range(1) != 0;
    const LargeProject& large = project(rooms);
    const QString file = large.file(richText ? QStringLiteral("Rooms.rtf") : QStringLiteral("Rooms.csv"));
    const QDateTime started(QDate(2027, 3, 5), QTime(7, 4, 59));
    double peak = 0;
    for (auto _ : state) {
        // Made anew in each iteration, so that the high-water mark starts again and one report's
        // peak is not carried into the next.
        const bench::PeakMemory memory;
        QString error;
        if (!writeRoomReport(large.path(), file, started, QStringLiteral("05/03/2027"), &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        peak = std::max(peak, memory.megabytes());
    }
    state.counters["peak_mb"] = peak;
    state.counters["file_mb"] = double(QFileInfo(file).size()) / (1024 * 1024);
    state.SetLabel(richText ? "rtf" : "csv");
}
// Four runs: each size as Rich Text (1) and as CSV (0).
BENCHMARK(BM_RoomReport)
    ->ArgsProduct({{1000, 3000}, {1, 0}})
    ->ArgNames({"rooms", "rtf"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

KESTAL_BENCHMARK_MAIN(QCoreApplication)
