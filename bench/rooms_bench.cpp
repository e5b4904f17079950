// Refresh Room of a full room (15 channels, four scenes, fade rates, flags, ignore options and power-up
// each) in this process against the simulated installation with no added latency. The clock's pauses
// pass at once, so the time is the program's own work on the prompt exchanges. It is set against the
// time the same bytes (lines and replies) take on a 9600-baud line, ten bits a byte, as the counter
// "of_9600_line"; "us_per_exchange" is the program's time per line answered.
#include "common/clock.h"
#include "common/wait.h"
#include "link/link.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"
#include "room_refresh.h"
#include "sim_installation.h"
#include "support/fake_link.h"
#include "support/virtual_clock.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

using namespace kestal;

namespace {

constexpr double kLineBytesPerSecond = 9600.0 / 10;

struct Bench {
    Bench() {
        static int argc = 1;
        static char name[] = "rooms_bench";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        resetLinkState();
        installLink(LinkKind::Ftdi, &link);
        gFtdiConnected = true;
        link.onSend = [this](const QByteArray& bytes) {
            lineBytes += bytes.size();
            exchanges += bytes.count('\r');
            sim.receive(bytes);
        };
        QObject::connect(&sim, &sim::SimInstallation::transmit, &sim, [this](const QByteArray& bytes) {
            lineBytes += bytes.size();
            link.incoming.append(bytes);
            QTimer::singleShot(0, &sim, [] { receiveEvent(); });
        });
        sim.emitRaw(">");
        waitFor([] { return gReplyReceived; }, 1000);
        lineBytes = 0;
    }
    ~Bench() {
        gFtdiConnected = false;
        installLink(LinkKind::Ftdi, nullptr);
    }

    // Pauses pass at once: the simulator answers within the same round of events.
    test::VirtualClock clock{0};
    test::FakeLink link{&gFtdiConnected};
    sim::SimInstallation sim;
    qint64 lineBytes = 0;
    qint64 exchanges = 0;
};

rooms::RoomRefreshValues fullRoom() {
    rooms::RoomRefreshValues values;
    for (int scene = 1; scene <= rooms::kRefreshScenes; ++scene) {
        rooms::SceneLevels levels{};
        for (int channel = 0; channel < rooms::kRoomChannels; ++channel)
            levels[channel] = (channel * 7 + scene * 13) % 101;
        values.sceneLevels[scene - 1] = rooms::encodeSceneLevels(levels);
    }
    values.fadeRates[0] = QString::fromLatin1(rooms::kBuiltInFadeRates);
    values.flagBoxes.fill(rooms::kFlagClear);
    values.flagBoxes[0] = rooms::kFlagChecked;
    values.powerUp.fill(5);
    return values;
}

void BM_RefreshRoom(benchmark::State& state) {
    Bench bench;
    const rooms::RoomRefreshValues values = fullRoom();
    const QString flags = QString(rooms::kRoomFlagLength, QLatin1Char('3'));
    const rooms::RoomFlagsSource roomFlags = [&flags] { return std::optional<QString>(flags); };
    qint64 programNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        rooms::refreshRoom(nullptr, values, roomFlags);
        programNs += timer.nsecsElapsed();
        if (!gTransferOk) {
            state.SkipWithError("the refresh did not complete");
            return;
        }
    }
    const double lineSeconds = double(bench.lineBytes) / kLineBytesPerSecond;
    state.counters["exchanges"] = double(bench.exchanges) / double(state.iterations());
    state.counters["us_per_exchange"] = double(programNs) / 1e3 / double(bench.exchanges);
    state.counters["line_s_at_9600"] = lineSeconds / double(state.iterations());
    state.counters["of_9600_line"] = (double(programNs) / 1e9) / lineSeconds;
}
BENCHMARK(BM_RefreshRoom)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
