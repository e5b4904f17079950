// A wall plate's Upload and Download against the simulated bus in this process, without latency: the
// program's own time against the time the bytes exchanged take on a 9600-baud line (10 bits a byte).
//   BM_PlateUpload: identity, options, name and 24 map entries (104 write messages).
//   BM_PlateDownload: the 480-byte map in 69 read requests.
#include "bench_main.h"
#include "common/settings.h"
#include "link/link.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"
#include "sim_installation.h"
#include "sim_wired_bus.h"
#include "support/fake_link.h"
#include "support/virtual_clock.h"
#include "upload_plan.h"
#include "upload_runner.h"
#include "wired_device_access.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

using namespace kestal;

namespace {

constexpr double kWireSecondsPerByte = 10.0 / 9600.0;

// The simulated plate (UID 100, room 4, device 1) behind the real command channel and decoder.
class SimulatedPlate {
  public:
    SimulatedPlate() : link(&gUsbHidConnected) {
        qputenv(kProgramFolderVariable, home.path().toLocal8Bit());
        installLink(LinkKind::UsbHid, &link);
        gUsbHidConnected = true;
        bus.addDevice(100, 4, 1, 2);
        link.onSend = [this](const QByteArray& bytes) { sim.receive(bytes); };
        QObject::connect(&sim, &sim::SimInstallation::transmit, &sim, [this](const QByteArray& bytes) {
            link.incoming.append(bytes);
            replied += bytes.size();
            QTimer::singleShot(0, [] { receiveEvent(); });
        });
        sim.emitRaw(">");
    }
    ~SimulatedPlate() {
        installLink(LinkKind::UsbHid, nullptr);
        gUsbHidConnected = false;
    }

    // Runs `operation` once per iteration and reports the program's time per wire time.
    void measure(benchmark::State& state, const std::function<bool()>& operation) {
        qint64 exchanged = 0;
        for (auto _ : state) {
            sim.clearReceived();
            replied = 0;
            if (!operation())
                state.SkipWithError("the transfer failed");
            exchanged = sim.received().size() + replied;
        }
        state.counters["wire_ms"] = double(exchanged) * kWireSecondsPerByte * 1000;
        state.counters["ratio"] =
            benchmark::Counter(double(exchanged) * kWireSecondsPerByte,
                               benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }

    QTemporaryDir home;
    test::VirtualClock clock{0};
    sim::SimInstallation sim;
    sim::SimWiredBus bus{sim};
    test::FakeLink link;
    qint64 replied = 0;
};

void BM_PlateUpload(benchmark::State& state) {
    SimulatedPlate plate;
    WiredDeviceAccess access(wallPlateProfile());
    QString map;
    for (int i = 0; i < 480; ++i)
        map += QStringLiteral("%1").arg(i % 256, 2, 16, QLatin1Char('0'));
    const UploadPlan plan = plateUploadPlan(wallPlateProfile(), {" 100", " 4", "1", "Hall", map});
    plate.measure(state, [&] {
        return access.targetAndCheck(QStringLiteral("4"), QStringLiteral("1")) &&
               runUpload(plan, access.device()) == UploadResult::Done;
    });
}
BENCHMARK(BM_PlateUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlateDownload(benchmark::State& state) {
    SimulatedPlate plate;
    WiredDeviceAccess access(wallPlateProfile());
    plate.measure(state, [&] {
        return access.targetAndCheck(QStringLiteral("4"), QStringLiteral("1")) &&
               access.readMapHex().has_value();
    });
}
BENCHMARK(BM_PlateDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

KESTAL_BENCHMARK_MAIN(QCoreApplication)
