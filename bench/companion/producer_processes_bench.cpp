// Producer processes at once: several processes posting 64-byte data messages into one listening
// process's segment (messages per second in total), and how long the next message waits when a producer
// is killed while it holds the main lock. Producers are children made by fork: each registers afresh and
// leaves the copies it inherited alone, and ends with _exit so none of them is destroyed twice. The
// totals need a core for each producer: on a busy machine run the program at a real-time priority
// (`chrt -f 1`, cores permitting), else they measure the machine's share rather than the lock.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench_namespace.h"
#include "companion.h"
#include "listener_fixture.h"
#include "support/own_child.h"
#include "wave_message.h"

namespace sonaux {
namespace {

using namespace layout;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kMessageLength = 64;
constexpr int64_t kMessagesPerRound = 400000;
constexpr uint16_t kWantsDirection1 = listenerRecord::kWantsDirection0 << 1;

// Producer k opens its stream at tick 100 + 10k, and listener record k takes only streams opened from
// then on: opened in order, each stream gets a record of its own, and all of them write into one segment.
uint32_t producerTick = 0;
uint32_t readProducerTick() {
    return producerTick;
}
uint32_t openTickOf(int producer) {
    return 100 + 10 * static_cast<uint32_t>(producer);
}

bool writeByte(int fd, char byte) {
    return ::write(fd, &byte, 1) == 1;
}
bool readByte(int fd, char& byte) {
    return ::read(fd, &byte, 1) == 1;
}

struct RoundResult {
    int64_t delivered = 0;
    int64_t dropped = 0;
    int64_t cpuNanoseconds = 0;  // the producer's processor time for the round, waiting for the lock included
};

int64_t threadCpuNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// A registered producer process with one open direction-1 stream. On each "go" it posts a round of data
// messages and reports how many were delivered.
class ProducerProcess {
  public:
    ProducerProcess(const CompanionSettings& settings, int index) {
        int commands[2];
        int replies[2];
        if (::pipe(commands) != 0 || ::pipe(replies) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(commands[1]);
            ::close(replies[0]);
            producerTick = openTickOf(index);
            ::_exit(run(settings, commands[0], replies[1]));
        }
        ::close(commands[0]);
        ::close(replies[1]);
        commands_ = commands[1];
        replies_ = replies[0];
        char ready = 0;
        ready_ = pid_ > 0 && readByte(replies_, ready) && ready == 'r';
    }
    ~ProducerProcess() {
        if (pid_ > 0) {
            writeByte(commands_, 'q');
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        ::close(commands_);
        ::close(replies_);
    }
    bool ready() const { return ready_; }
    void go() { writeByte(commands_, 'g'); }
    int replyChannel() const { return replies_; }
    bool collect(RoundResult& result) {
        return ::read(replies_, &result, sizeof result) == static_cast<ssize_t>(sizeof result);
    }

  private:
    static int run(const CompanionSettings& settings, int commands, int replies) {
        auto producer = std::make_unique<Companion>(settings, &readProducerTick);
        producer->attachProcess();
        unsigned char status[218] = {};
        unsigned char result[12] = {};
        const auto open = test::waveMessage(waveMessage::kOpen, false, 0);
        if (!producer->registered() || producer->mapMessage(status, result, open.data(), nullptr) != 5) {
            return 1;
        }
        const auto message = test::waveMessage(0, false, kMessageLength);
        const auto data = test::waveData(kMessageLength);
        writeByte(replies, 'r');
        char command = 0;
        while (readByte(commands, command) && command == 'g') {
            RoundResult round;
            const int64_t cpuAtStart = threadCpuNanoseconds();
            for (int64_t i = 0; i < kMessagesPerRound; ++i) {
                if (producer->mapMessage(status, result, message.data(), data.data()) == 5) {
                    ++round.delivered;
                } else {
                    ++round.dropped;
                }
            }
            round.cpuNanoseconds = threadCpuNanoseconds() - cpuAtStart;
            if (::write(replies, &round, sizeof round) != static_cast<ssize_t>(sizeof round)) {
                return 1;
            }
        }
        producer->detachProcess();
        return 0;
    }

    pid_t pid_ = -1;
    int commands_ = -1;
    int replies_ = -1;
    bool ready_ = false;
};

void dataMessagesFromProducerProcesses(benchmark::State& state) {
    const auto producerCount = static_cast<int>(state.range(0));
    bench::BenchNamespace space;
    test::ListenerFixture listener(
        space.settings(),
        {.flags = kWantsDirection1 | listenerRecord::kOnlyAfterStart, .startTick = openTickOf(0)});
    std::vector<int32_t> records{listener.index()};
    for (int k = 1; k < producerCount; ++k) {
        records.push_back(listener.addRecord(
            {.flags = kWantsDirection1 | listenerRecord::kOnlyAfterStart, .startTick = openTickOf(k)}));
    }
    std::vector<std::unique_ptr<ProducerProcess>> producers;
    for (int k = 0; k < producerCount; ++k) {  // one at a time, so each stream opens at its own tick
        producers.push_back(std::make_unique<ProducerProcess>(space.settings(), k));
        if (!producers.back()->ready()) {
            state.SkipWithError("producer could not start");
            return;
        }
    }
    for (int k = 0; k < producerCount; ++k) {  // else some producers would post to nobody
        HeldLock held(listener.companion().mainLock());
        const ByteView record = listener.companion().area().entry(kListenerTable, records[k]);
        if (listenerLinkOf(record, 1).i32(listenerLink::kStreamSlot) != k) {
            state.SkipWithError("a stream is not linked to its listener record");
            return;
        }
    }
    const ByteView segment = listener.segment();
    int64_t delivered = 0;
    int64_t dropped = 0;
    int64_t cpuNanoseconds = 0;
    for (auto _ : state) {
        listener.discardBlocks();
        const auto start = Clock::now();
        for (auto& producer : producers) {
            producer->go();
        }
        // The listener side: empty the segment whenever a quarter of it is used, until every producer
        // reports.
        std::vector<pollfd> waiting;
        for (auto& producer : producers) {
            waiting.push_back({producer->replyChannel(), POLLIN, 0});
        }
        int pending = producerCount;
        while (pending > 0) {
            if (segment.u32(segment::kUsed) > segment::kSize / 4) {
                listener.discardBlocks();
            }
            // Every 100 µs: at ten million messages a second a quarter of the segment fills in 1.4 ms.
            constexpr timespec kListenerPeriod{0, 100000};
            if (::ppoll(waiting.data(), waiting.size(), &kListenerPeriod, nullptr) <= 0) {
                continue;
            }
            for (std::size_t k = 0; k < waiting.size(); ++k) {
                RoundResult round;
                if ((waiting[k].revents & POLLIN) != 0 && producers[k]->collect(round)) {
                    delivered += round.delivered;
                    dropped += round.dropped;
                    cpuNanoseconds += round.cpuNanoseconds;
                    waiting[k].fd = -1;
                    --pending;
                }
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetItemsProcessed(delivered);
    state.counters["dropped"] = static_cast<double>(dropped);
    // Processor time per message, independent of how much of a core a busy machine leaves each producer.
    if (delivered + dropped > 0) {
        state.counters["cpu_ns_per_message"] =
            static_cast<double>(cpuNanoseconds) / static_cast<double>(delivered + dropped);
    }
}
BENCHMARK(dataMessagesFromProducerProcesses)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A registered process that takes the main lock, says so and waits to be killed.
pid_t startLockHolder(const CompanionSettings& settings) {
    int replies[2];
    if (::pipe(replies) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(replies[0]);
        auto holder = std::make_unique<Companion>(settings);
        holder->attachProcess();
        holder->mainLock().lock();
        writeByte(replies[1], holder->registered() ? 'h' : 'f');
        for (;;) {
            ::pause();
        }
    }
    ::close(replies[1]);
    char held = 0;
    const bool ok = pid > 0 && readByte(replies[0], held) && held == 'h';
    ::close(replies[0]);
    if (!ok && pid > 0) {
        kestal::test::signalRunningChild(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

void nextMessageAfterAKilledLockHolder(benchmark::State& state) {
    bench::BenchNamespace space;
    test::ListenerFixture listener(space.settings(), {.flags = kWantsDirection1});
    Companion producer(space.settings());
    producer.attachProcess();
    unsigned char status[218] = {};
    unsigned char result[12] = {};
    const auto open = test::waveMessage(waveMessage::kOpen, false, 0);
    producer.mapMessage(status, result, open.data(), nullptr);
    const auto message = test::waveMessage(0, false, kMessageLength);
    const auto data = test::waveData(kMessageLength);
    for (auto _ : state) {
        const pid_t holder = startLockHolder(space.settings());
        if (holder < 0) {
            state.SkipWithError("lock holder could not start");
            break;
        }
        const auto start = Clock::now();
        kestal::test::signalRunningChild(holder, SIGKILL);
        const int32_t outcome = producer.mapMessage(status, result, message.data(), data.data());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        ::waitpid(holder, nullptr, 0);
        if (outcome != 5) {
            state.SkipWithError("message refused");
            break;
        }
        listener.discardBlocks();
    }
}
BENCHMARK(nextMessageAfterAKilledLockHolder)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sonaux
