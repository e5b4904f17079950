// How long a 64-byte message takes from one process to another and back: a producer posts it, a listening
// process that spins on its segment's pending count sees it and answers through a shared word, which the
// producer spins on. Beside it the same round trip through a bare spinning ring of shared memory, the least
// any shared-memory hand-over can cost on this machine. Both sides spin, so each needs a core of its own:
// on a busy machine run the program at a real-time priority (`chrt -f 1`).
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>

#include "bench_namespace.h"
#include "companion.h"
#include "listener_fixture.h"
#include "wave_message.h"

namespace sonaux {
namespace {

using namespace layout;

constexpr uint32_t kMessageLength = 64;
constexpr uint32_t kRingSlots = 64;
constexpr std::size_t kSlotSize = blockHeader::kSize + kMessageLength;

void pauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Shared by the two processes, each field on a cache line of its own.
struct Exchange {
    alignas(64) std::atomic<uint32_t> answered{0};  // messages the listening process has seen
    alignas(64) std::atomic<uint32_t> stop{0};
    alignas(64) std::atomic<uint32_t> ready{0};
    alignas(64) std::atomic<uint32_t> head{0};  // messages in the bare ring
    alignas(64) unsigned char ring[kRingSlots][kSlotSize];
};

Exchange* mapExchange() {
    void* memory =
        ::mmap(nullptr, sizeof(Exchange), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : new (memory) Exchange;
}

void waitFor(const std::atomic<uint32_t>& value, uint32_t wanted) {
    while (value.load(std::memory_order_acquire) != wanted) {
        pauseBriefly();
    }
}

// Both round trips run on the same two cores, so they differ only in what crosses between them: the
// producer on the first core allowed, the listening process on the second. Each process pins itself
// after the fork, so neither waits for a core the other spins on.
void pinToCore(std::size_t rank) {
    static const cpu_set_t allowed = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        ::sched_getaffinity(0, sizeof set, &set);
        return set;
    }();
    ::sched_setaffinity(0, sizeof allowed, &allowed);
    std::size_t seen = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed) && seen++ == rank) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            ::sched_setaffinity(0, sizeof one, &one);
            return;
        }
    }
}

// Runs `listen` in a child process until the benchmark says stop; the child ends with _exit, so nothing of
// the parent's is destroyed twice.
template <typename Listen>
pid_t startListener(Listen listen) {
    pinToCore(CPU_SETSIZE);  // every allowed core again, until the fork is done
    const pid_t pid = ::fork();
    if (pid == 0) {
        pinToCore(1);
        listen();
        ::_exit(0);
    }
    pinToCore(0);
    return pid;
}

void endListener(Exchange& exchange, pid_t pid) {
    exchange.stop.store(1, std::memory_order_release);
    ::waitpid(pid, nullptr, 0);
    ::munmap(&exchange, sizeof(Exchange));
}

void messageRoundTripThroughTheLibrary(benchmark::State& state) {
    bench::BenchNamespace space;
    const CompanionSettings settings = space.settings();  // its suffix names this process, not the child
    Exchange* exchange = mapExchange();
    if (exchange == nullptr) {
        state.SkipWithError("no shared memory");
        return;
    }
    const pid_t listenerPid = startListener([&] {
        test::ListenerFixture listener(settings, {.flags = listenerRecord::kWantsDirection0 << 1});
        {
            HeldLock held(listener.companion().mainLock());
            listener.companion().area().setI32(area::kDemandCounters + 4, 1);
        }
        const ByteView segment = listener.segment();
        exchange->ready.store(1, std::memory_order_release);
        unsigned char copy[kSlotSize];
        uint32_t pending = 0;
        uint32_t seen = 0;
        while (exchange->stop.load(std::memory_order_relaxed) == 0) {
            const uint32_t now = segment.atomicLoad(segment::kPendingBlocks);
            if (now == pending) {
                pauseBriefly();
                continue;
            }
            pending = now;
            // The listener reads the block, as the ring's listener reads its slot.
            std::memcpy(copy, segment.at(segment.atomicLoad(segment::kLastBlock)), kSlotSize);
            benchmark::DoNotOptimize(copy);
            if (segment.u32(segment::kUsed) > segment::kSize / 2) {
                listener.discardBlocks();
                pending = 0;
            }
            exchange->answered.store(++seen, std::memory_order_release);
        }
    });
    waitFor(exchange->ready, 1);
    Companion producer(settings);
    producer.attachProcess();
    unsigned char status[statusRecord::kSize] = {};
    unsigned char result[streamResult::kSize] = {};
    const auto open = test::waveMessage(waveMessage::kOpen, false, 0);
    if (producer.mapMessage(status, result, open.data(), nullptr) != kResultDone) {
        state.SkipWithError("the stream could not open");
    }
    waitFor(exchange->answered, 1);  // the open message's block
    const auto message = test::waveMessage(0, false, kMessageLength);
    const auto data = test::waveData(kMessageLength);
    uint32_t sent = 1;
    for (auto _ : state) {
        if (producer.mapMessage(status, result, message.data(), data.data()) != kResultDone) {
            state.SkipWithError("message refused");
            break;
        }
        waitFor(exchange->answered, ++sent);
    }
    endListener(*exchange, listenerPid);
}
BENCHMARK(messageRoundTripThroughTheLibrary)->Unit(benchmark::kNanosecond);

void messageRoundTripThroughABareRing(benchmark::State& state) {
    Exchange* exchange = mapExchange();
    if (exchange == nullptr) {
        state.SkipWithError("no shared memory");
        return;
    }
    const pid_t listenerPid = startListener([&] {
        unsigned char copy[kSlotSize];
        uint32_t seen = 0;
        while (exchange->stop.load(std::memory_order_relaxed) == 0) {
            if (exchange->head.load(std::memory_order_acquire) == seen) {
                pauseBriefly();
                continue;
            }
            std::memcpy(copy, exchange->ring[seen % kRingSlots], kSlotSize);
            benchmark::DoNotOptimize(copy);
            exchange->answered.store(++seen, std::memory_order_release);
        }
    });
    const auto message = test::waveMessage(0, false, kMessageLength);
    const auto data = test::waveData(kMessageLength);
    uint32_t sent = 0;
    for (auto _ : state) {
        unsigned char* slot = exchange->ring[sent % kRingSlots];
        std::memcpy(slot, message.data(), blockHeader::kSize);
        std::memcpy(slot + blockHeader::kSize, data.data(), kMessageLength);
        exchange->head.store(++sent, std::memory_order_release);
        waitFor(exchange->answered, sent);
    }
    endListener(*exchange, listenerPid);
}
BENCHMARK(messageRoundTripThroughABareRing)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace sonaux
