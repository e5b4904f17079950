// Data messages into one listener's segment: messages and bytes per second. The segment is emptied,
// untimed, whenever it nears full, as the listener side would.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_namespace.h"
#include "companion.h"
#include "listener_fixture.h"
#include "wave_message.h"

namespace sonaux {
namespace {

using namespace layout;

void dataMessagesIntoASegment(benchmark::State& state) {
    const auto length = static_cast<uint32_t>(state.range(0));
    bench::BenchNamespace space;
    Companion producer(space.settings());
    producer.attachProcess();
    // Shifting the direction 0 flag left by one gives direction 1, the direction of the stream
    // opened below.
    test::ListenerFixture listener(space.settings(), {.flags = listenerRecord::kWantsDirection0 << 1});
    unsigned char status[218] = {};
    unsigned char result[12] = {};
    const auto open = test::waveMessage(waveMessage::kOpen, false, 0);
    producer.mapMessage(status, result, open.data(), nullptr);
    const auto message = test::waveMessage(0, false, length);
    const auto data = test::waveData(length);
    const ByteView segment = listener.segment();
    for (auto _ : state) {
        // The next block needs its data plus a header. If both no longer fit beside what is used,
        // the segment is emptied first, with the clock stopped so that the emptying stays out of
        // the measured time.
        if (segment.u32(segment::kUsed) + length + blockHeader::kSize > segment::kSize) {
            state.PauseTiming();
            listener.discardBlocks();
            state.ResumeTiming();
        }
        // 5 is the result of a delivered message; anything else ends the run as an error, so
        // refused calls don't pass as throughput.
        if (producer.mapMessage(status, result, message.data(), data.data()) != 5) {
            state.SkipWithError("message refused");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    // Counts data only, without block headers: 1000 iterations at length 64 give 64000 bytes.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(length));
}
BENCHMARK(dataMessagesIntoASegment)->Arg(64)->Arg(4096)->Arg(65536);

}  // namespace
}  // namespace sonaux
