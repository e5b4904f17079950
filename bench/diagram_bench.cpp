// The wiring diagram of a large receiver map, as the user sees it: the Diagram button's read of the map
// and the preview until its first page is shown, for 1,000 and 10,000 map rows (24 a receiver: 42 and
// 417 receivers), and the same with one room of a 4,000-character name mapped to a whole box. And the
// printout of one receiver (one page, to a PDF file) with normal names and with that long name. "peak_mb"
// is the memory the preview took above what the process held before.
#include "bench_main.h"
#include "bench_project.h"
#include "common/printer_dialog.h"
#include "common/project_database.h"
#include "common/settings.h"
#include "common/window_registry.h"
#include "diagram_preview_window.h"
#include "diagram_printing.h"
#include "kiv_diagram.h"
#include "peak_memory.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <map>
#include <memory>

using namespace kestal;
using namespace kestal::radio;

namespace {

constexpr int kRowsPerReceiver = 24;
constexpr int kNamedRooms = 255;
const QString kLongName = QStringLiteral("Conference suite ").repeated(236).left(4000);

// The factory project with a receiver map of `rows` rows and 255 named rooms of 15 described channels;
// with `longName`, room 1 is named with 4,000 characters and fills the first receiver's first box.
class MapProject {
  public:
    MapProject(int rows, bool longName)
        : project([rows, longName](QSqlDatabase& database) {
              QSqlQuery(database).exec(QStringLiteral("DELETE FROM Rooms"));
              QSqlQuery(database).exec(QStringLiteral("DELETE FROM MapData"));
              QStringList columns{QStringLiteral("RoomNumber"), QStringLiteral("RoomName")};
              for (int c = 1; c <= 15; ++c)
                  columns << QStringLiteral("Channel%1Description").arg(c);
              QSqlQuery room = bench::insertInto(database, QStringLiteral("Rooms"), columns);
              for (int number = 1; number <= kNamedRooms; ++number) {
                  room.addBindValue(number);
                  room.addBindValue(number == 1 && longName ? kLongName
                                                            : QStringLiteral("Guest room %1").arg(number));
                  for (int c = 1; c <= 15; ++c)
                      room.addBindValue(QStringLiteral("Wall lights %1").arg(c));
                  room.exec();
              }
              QSqlQuery map = bench::insertInto(
                  database, QStringLiteral("MapData"),
                  {QStringLiteral("ReceiverRoom"), QStringLiteral("ReceiverChannel"),
                   QStringLiteral("Active"), QStringLiteral("Room"), QStringLiteral("Channel"),
                   QStringLiteral("BoxAddress"), QStringLiteral("BoxChannel")});
              for (int row = 0; row < rows; ++row) {
                  const int receiver = row / kRowsPerReceiver;
                  const int slot = row % kRowsPerReceiver;
                  for (const int value :
                       {255 - receiver / 8, 1 + receiver % 8, 1, row < 8 ? 1 : 2 + row % (kNamedRooms - 1),
                        1 + row % 15, slot / 8, 1 + slot % 8})
                      map.addBindValue(value);
                  map.exec();
              }
          }) {}
    QString path() const { return project.path(); }
    QString file(const QString& name) const { return project.dir.filePath(name); }

    bench::BenchProject project;
};

const MapProject& project(int rows, bool longName) {
    static std::map<std::pair<int, bool>, std::unique_ptr<MapProject>> made;
    auto& one = made[{rows, longName}];
    if (!one)
        one = std::make_unique<MapProject>(rows, longName);
    return *one;
}

void useProgramFolder() {
    static QTemporaryDir programFolder;
    qputenv(kProgramFolderVariable, programFolder.path().toLocal8Bit());
}

void BM_DiagramPreview(benchmark::State& state) {
    useProgramFolder();
    const MapProject& map = project(int(state.range(0)), state.range(1) != 0);
    gDatabasePath = map.path();
    frmKivDiagram::instance().reset();
    installDiagramPreview();
    double peak = 0;
    for (auto _ : state) {
        const bench::PeakMemory memory;
        frmKivDiagram::instance().ShowDiagram();
        peak = std::max(peak, memory.megabytes());
        if (frmKivDiagram::instance().cells().isEmpty()) {
            state.SkipWithError("no map was read");
            break;
        }
    }
    state.counters["peak_mb"] = peak;
    state.counters["receivers"] = frmKivDiagram::instance().cells().diagramUnitCount();
    for (QWidget* window : WindowRegistry::loadedWindows())
        WindowRegistry::unload(window);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmKivDiagram::instance().reset();
}
BENCHMARK(BM_DiagramPreview)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->ArgNames({"rows", "long_name"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_DiagramPrint(benchmark::State& state) {
    useProgramFolder();
    const MapProject& map = project(kRowsPerReceiver, state.range(0) != 0);
    gDatabasePath = map.path();
    frmKivDiagram::instance().reset();
    frmKivDiagram::instance().ShowDiagram();  // reads the map; no preview is installed
    const PrinterTarget pdf{.printerName = {}, .pdfFile = map.file(QStringLiteral("map.pdf"))};
    DiagramTitle title;
    title.house = QStringLiteral("12");
    title.projectName = QStringLiteral("Hotel");
    for (auto _ : state) {
        if (!printDiagram(frmKivDiagram::instance().cells(), title, pdf)) {
            state.SkipWithError("the printout did not start");
            break;
        }
    }
    frmKivDiagram::instance().reset();
}
BENCHMARK(BM_DiagramPrint)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("long_name")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

KESTAL_BENCHMARK_MAIN(QApplication)
