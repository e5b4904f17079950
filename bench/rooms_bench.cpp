// Refresh Room of a full room (15 channels, four scenes, fade rates, flags, ignore options and power-up
// each) in this process against the simulated installation with no added latency. The clock's pauses
// pass at once, so the time is the program's own work on the prompt exchanges. It is set against the
// time the same bytes (lines and replies) take on a 9600-baud line, ten bits a byte, as the counter
// "of_9600_line"; "us_per_exchange" is the program's time per line answered.
#include "bench_cable.h"
#include "bench_main.h"
#include "link/link_state.h"
#include "room_refresh.h"
#include "support/virtual_clock.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>

using namespace kestal;

namespace {

struct Bench {
    Bench() {
        // Each line sent is one exchange: every one of them is answered by a prompt.
        cable.link.onSend = [this, send = cable.link.onSend](const QByteArray& bytes) {
            exchanges += bytes.count('\r');
            send(bytes);
        };
        cable.lineBytes = 0;
    }

    // Pauses pass at once: the simulator answers within the same round of events.
    test::VirtualClock clock{0};
    kestal::bench::BenchCable cable;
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
    state.counters["exchanges"] = double(bench.exchanges) / double(state.iterations());
    state.counters["us_per_exchange"] = double(programNs) / 1e3 / double(bench.exchanges);
    kestal::bench::reportAgainst9600Line(state, bench.cable.lineBytes, programNs);
}
BENCHMARK(BM_RefreshRoom)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

KESTAL_BENCHMARK_MAIN(QCoreApplication)
