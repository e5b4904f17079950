// What a producer of 1,000-byte messages waits for while another process sends a large block every 50 ms
// (each in a block mapping of its own): the slowest of its calls, and its 99th percentile and median, with
// no large blocks (argument 0) and beside blocks of 2.2 MB and 16 MB. The listener side, a thread of this
// process, reads and releases every 300 µs. The slowest call beside 16 MB blocks over the slowest with
// none is the figure to watch; the large-block producer needs a core of its own, as the small one does.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "bench_namespace.h"
#include "companion.h"
#include "listener_fixture.h"
#include "wave_message.h"

namespace sonaux {
namespace {

using namespace layout;
using Clock = std::chrono::steady_clock;

constexpr uint16_t kWantsDirection1 = listenerRecord::kWantsDirection0 << 1;
constexpr uint32_t kSmallLength = 1000;
constexpr int kCallsPerRound = 2000;
constexpr auto kGapBetweenCalls = std::chrono::microseconds(200);
constexpr auto kLargeBlockPeriod = std::chrono::milliseconds(50);

// The small producer opens its stream at tick 100 and the large one at 110; listener record k takes only
// streams opened from its start tick on, so each record links to one producer's stream.
uint32_t smallTick() {
    return 100;
}
uint32_t largeTick() {
    return 110;
}

// A child process that registers, opens its stream and sends a block of `length` bytes every 50 ms (or
// as soon as the one before is done) until its command pipe closes.
pid_t startLargeProducer(const CompanionSettings& settings, uint32_t length, int& commands) {
    int pipeEnds[2];
    int ready[2];
    if (::pipe(pipeEnds) != 0 || ::pipe(ready) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeEnds[1]);
        ::close(ready[0]);
        auto producer = std::make_unique<Companion>(settings, &largeTick);
        producer->attachProcess();
        unsigned char status[218] = {};
        unsigned char result[12] = {};
        const auto open = test::waveMessage(waveMessage::kOpen, false, 0);
        const char opened = producer->registered() &&
                                    producer->mapMessage(status, result, open.data(), nullptr) == kResultDone
                                ? 'o'
                                : 'x';
        if (::write(ready[1], &opened, 1) != 1 || opened != 'o') {
            ::_exit(1);
        }
        const auto message = test::waveMessage(0, false, length);
        const auto data = test::waveData(length);
        pollfd stop{pipeEnds[0], POLLIN, 0};
        auto next = Clock::now();
        while (::poll(&stop, 1, 0) == 0) {
            producer->mapMessage(status, result, message.data(), data.data());
            next += kLargeBlockPeriod;
            std::this_thread::sleep_until(next);
        }
        producer->detachProcess();
        ::_exit(0);
    }
    ::close(pipeEnds[0]);
    ::close(ready[1]);
    char opened = 0;
    const bool ok = pid > 0 && ::read(ready[0], &opened, 1) == 1 && opened == 'o';
    ::close(ready[0]);
    commands = pipeEnds[1];
    if (!ok && pid > 0) {
        ::close(commands);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

void smallMessagesBesideLargeBlocks(benchmark::State& state) {
    const auto largeLength = static_cast<uint32_t>(state.range(0));
    bench::BenchNamespace space;
    test::ListenerFixture listener(
        space.settings(),
        {.flags = kWantsDirection1 | listenerRecord::kOnlyAfterStart, .startTick = smallTick()});
    listener.addRecord(
        {.flags = kWantsDirection1 | listenerRecord::kOnlyAfterStart, .startTick = largeTick()});
    listener.askForData();
    Companion producer(space.settings(), &smallTick);
    producer.attachProcess();
    unsigned char status[218] = {};
    unsigned char result[12] = {};
    const auto open = test::waveMessage(waveMessage::kOpen, false, 0);
    if (!producer.registered() || producer.mapMessage(status, result, open.data(), nullptr) != kResultDone) {
        state.SkipWithError("the small producer could not open its stream");
        return;
    }
    int commands = -1;
    const pid_t large = largeLength == 0 ? 0 : startLargeProducer(space.settings(), largeLength, commands);
    if (large < 0) {
        state.SkipWithError("the large-block producer could not start");
        return;
    }
    std::atomic<bool> reading{true};
    std::thread reader([&] {
        while (reading) {
            listener.consumeBlocks([](uint32_t, ByteView, ByteView) {});
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    const auto message = test::waveMessage(0, false, kSmallLength);
    const auto data = test::waveData(kSmallLength);
    std::vector<double> calls;  // microseconds
    int64_t refused = 0;
    for (auto _ : state) {
        const auto roundStart = Clock::now();
        for (int i = 0; i < kCallsPerRound; ++i) {
            const auto start = Clock::now();
            refused +=
                producer.mapMessage(status, result, message.data(), data.data()) == kResultDone ? 0 : 1;
            calls.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            std::this_thread::sleep_until(start + kGapBetweenCalls);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - roundStart).count());
    }
    reading = false;
    reader.join();
    if (large > 0) {
        ::close(commands);
        ::waitpid(large, nullptr, 0);
    }
    std::sort(calls.begin(), calls.end());
    if (!calls.empty()) {
        state.counters["slowest_us"] = calls.back();
        state.counters["p99_us"] = calls[calls.size() * 99 / 100];
        state.counters["median_us"] = calls[calls.size() / 2];
    }
    state.counters["refused"] = static_cast<double>(refused);
}
BENCHMARK(smallMessagesBesideLargeBlocks)
    ->Arg(0)
    ->Arg(2200000)
    ->Arg(16000000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sonaux
