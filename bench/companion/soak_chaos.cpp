// The chaos soak: producer processes on the built libsonaux.so and listener processes, while a supervisor
// kills them (mid-stream, and producers also during their start-up), ends producers normally, stops and
// continues them (SIGSTOP for up to 1.5 s) and writes random bytes where other processes of the user may
// write without breaking what the library promises: free entries of the process, listener and mapping
// tables, the mixer and recent-loader records, the excluded-program list and the free part of listeners'
// segments. Some producer slots send only large blocks (2.2 to 16 MB, each in a block mapping of its own),
// and now and then a listener is stopped for seconds with its blocks unread. At the end it checks, for every
// listener run and every producer run whose stream it was linked to, that each message the producer had
// answered 5 reached it once and whole: between the first and the last message it received, or up to the
// producer's last message when the listener lived to the end. Every producer that starts must register.
//
// Each producer slot k has a listener record in every listener. The supervisor, registered itself, keeps
// record k inactive while slot k has no running producer and lets it link only to the stream opened next
// (its start tick), so each record links to its own producer's stream alone.
#include "soak_chaos.h"

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_namespace.h"
#include "companion.h"
#include "listener_fixture.h"
#include "soak_common.h"
#include "support/own_child.h"

namespace sonaux::soak {
namespace {

using namespace layout;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kLengths[] = {64, 512, 4096, 17640};
constexpr uint32_t kLargeLength = 2500000;
constexpr uint32_t kLargeEvery = 1024;
// What a large-block producer sends, at kLargeRate messages a second: every 16th is 16 MB.
constexpr uint32_t kLargeLengths[] = {2200000, 3000000, 2500000, 4000000};
constexpr uint32_t kLongestLength = 16000000;
constexpr double kLargeRate = 20;
constexpr uint32_t kMessagesPerRun = 1u << 20;  // a producer that sent this many is ended and started afresh
constexpr uint32_t kMaxProducerRuns = 4096;
constexpr uint32_t kMaxListenerRuns = 1024;
constexpr int kMaxProducerSlots = 16;
constexpr int kMaxListenerSlots = 4;
constexpr int kMaxStretches = 8;

uint32_t lengthOf(uint32_t number, bool largeProducer) {
    if (largeProducer) {
        return number % 16 == 15 ? kLongestLength : kLargeLengths[number % std::size(kLargeLengths)];
    }
    return number % kLargeEvery == kLargeEvery - 1 ? kLargeLength : kLengths[number % std::size(kLengths)];
}

// Bits written by one process at a time and read by the supervisor once that process has gone.
struct Bits {
    uint64_t words[kMessagesPerRun / 64];
    bool testAndSet(uint32_t n) {
        const uint64_t bit = uint64_t{1} << (n % 64);
        const bool was = (words[n / 64] & bit) != 0;
        words[n / 64] |= bit;
        return was;
    }
    bool test(uint32_t n) const { return (words[n / 64] & (uint64_t{1} << (n % 64))) != 0; }
};

enum ProducerState : uint32_t { kUnused, kStarting, kRegistered, kRefused, kOpenRefused, kRunning, kEnded };

struct ProducerRun {
    std::atomic<uint32_t> state;
    int32_t slot;
    uint32_t large;  // sends only large blocks
    std::atomic<uint64_t> sent, answered5, answered4;
    std::atomic<int64_t> lastAnswered5;  // -1 when none
};

// The messages of one producer run that one listener run received: from `first` to `last`.
struct Stretch {
    uint32_t listenerRun;
    int64_t first;
    int64_t last;
};

struct Reception {
    int32_t stretches;
    Stretch stretch[kMaxStretches];
};

struct ListenerRun {
    std::atomic<uint32_t> alive;  // 1 while running
    std::atomic<uint32_t> livedToTheEnd;
    int32_t slot;
    int32_t records[kMaxProducerSlots];
    uint32_t instanceId;
    std::atomic<uint64_t> received, duplicated, corrupted;
    std::atomic<uint32_t> stopped;  // 1 once it was stopped, for a moment or for seconds
    std::atomic<int32_t> dropped;   // as its segment counts them, after its last read
};

// Shared by every process of the run: made before the first fork.
struct Book {
    ProducerRun producers[kMaxProducerRuns];
    ListenerRun listeners[kMaxListenerRuns];
    Reception reception[kMaxListenerSlots][kMaxProducerRuns];
    Bits answered[kMaxProducerRuns];
    Bits received[kMaxListenerSlots][kMaxProducerRuns];
};

Book* book = nullptr;

using GetCommArStatusFn = int32_t (*)(void*);
using MapMessageFn = int32_t (*)(void*, void*, const void*, const void*);

bool commandWaiting(int commands, char& command) {
    pollfd waiting{commands, POLLIN, 0};
    return ::poll(&waiting, 1, 0) > 0 && (command = readByte(commands)) != '\0';
}

// A producer run: registers, opens its stream on 'o', posts numbered messages at `rate` until 's' (stop
// sending) or 'q' (close the stream, unload, end).
int runProducer(uint32_t run, double rate, int commands, int replies) {
    ProducerRun& me = book->producers[run];
    void* library = ::dlopen(SONAUX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    const auto status =
        library ? reinterpret_cast<GetCommArStatusFn>(::dlsym(library, "GetCommArStatus")) : nullptr;
    const auto mapMessage =
        library ? reinterpret_cast<MapMessageFn>(::dlsym(library, "MapMessage")) : nullptr;
    if (mapMessage == nullptr || status == nullptr) {
        return 1;
    }
    unsigned char record[statusRecord::kSize] = {};
    if (status(record) != kResultDone) {
        me.state = kRefused;
        return 3;
    }
    me.state = kRegistered;
    writeByte(replies, 'r');
    if (readByte(commands) != 'o') {
        return 1;
    }
    unsigned char result[streamResult::kSize] = {};
    const ByteView resultView(result, sizeof result);
    const auto open = test::waveMessage(waveMessage::kOpen, false, 0);
    // A 4 with a stream slot is a stream opened whose open block a listener with a full segment dropped.
    mapMessage(record, result, open.data(), nullptr);
    const int32_t slot = resultView.i32(streamResult::kStreamSlot);
    if (slot == kEmptySlot) {
        me.state = kOpenRefused;
        writeByte(replies, 'x');
        return 4;
    }
    me.state = kRunning;
    writeByte(replies, 'o');
    const bool large = me.large != 0;
    Patterns patterns(large ? kLongestLength : kLargeLength);
    const auto start = Clock::now();
    char command = 0;
    bool sending = true;
    for (uint32_t number = 0;; ++number) {
        if (number % (large ? 1 : 64) == 0 || !sending) {
            if (commandWaiting(commands, command)) {
                if (command == 'q') {
                    break;
                }
                sending = false;
                writeByte(replies, 'f');
            }
            if (!sending || number >= kMessagesPerRun) {
                sending = false;
                command = readByte(commands);  // 'q' at last
                break;
            }
            std::this_thread::sleep_until(start + std::chrono::duration<double>(number / rate));
        }
        const uint32_t length = lengthOf(number, large);
        auto message = test::numberedMessage(number, length);
        ByteView(message.data(), message.size()).setU32(kProducerIndex, run);
        unsigned char* data = patterns.byParity[number % 2].data();
        stamp(data, run, number);
        resultView.setI32(streamResult::kStreamSlot, slot);
        ++me.sent;
        if (mapMessage(record, result, message.data(), data) == kResultDone) {
            book->answered[run].testAndSet(number);
            ++me.answered5;
            me.lastAnswered5 = number;
        } else {
            ++me.answered4;
        }
    }
    const auto close = test::waveMessage(waveMessage::kClose, false, 0);
    resultView.setI32(streamResult::kStreamSlot, slot);
    mapMessage(record, result, close.data(), nullptr);
    ::dlclose(library);
    me.state = kEnded;
    writeByte(replies, 'e');
    return 0;
}

// A listener run: a record for every producer slot, all inactive until the supervisor lets them link; it
// reads its segment every 300 µs until 'q', reads it a last time, says so and ends on 'x'.
int runListener(const CompanionSettings& settings, uint32_t run, int slot, int producerSlots, int commands,
                int replies) {
    ListenerRun& me = book->listeners[run];
    const uint16_t flags = kWantsDirection1 | listenerRecord::kOnlyAfterStart | listenerRecord::kInactive;
    test::ListenerFixture listener(settings, {.flags = flags});
    me.records[0] = listener.index();
    for (int k = 1; k < producerSlots; ++k) {
        me.records[k] = listener.addRecord({.flags = flags});
    }
    {
        HeldLock held(listener.companion().mainLock());
        listener.companion().area().setI32(area::kDemandCounters + 4, 1);  // data is asked for
    }
    me.instanceId = listener.id();
    me.slot = slot;
    me.alive = 1;
    writeByte(replies, 'r');
    const Patterns patterns(kLongestLength);
    const auto read = [&](uint32_t, ByteView header, ByteView data) {
        if ((header.u32(blockHeader::kFlags) & waveMessage::kKindMask) != 0) {
            return;  // open and close messages
        }
        const uint32_t number = header.u32(test::kMessageNumber);
        const uint32_t producer = header.u32(kProducerIndex);
        ++me.received;
        if (producer >= kMaxProducerRuns || number >= kMessagesPerRun) {
            ++me.corrupted;
            return;
        }
        if (book->received[slot][producer].testAndSet(number)) {
            ++me.duplicated;
        }
        if (!whole(patterns, data.data(), data.size(), lengthOf(number, book->producers[producer].large != 0),
                   producer, number)) {
            ++me.corrupted;
        }
        Reception& reception = book->reception[slot][producer];
        Stretch* stretch = reception.stretches > 0 ? &reception.stretch[reception.stretches - 1] : nullptr;
        if (stretch == nullptr || stretch->listenerRun != run) {
            if (reception.stretches == kMaxStretches) {
                return;
            }
            stretch = &reception.stretch[reception.stretches];
            *stretch = {run, number, number};
            ++reception.stretches;
        }
        stretch->first = std::min<int64_t>(stretch->first, number);
        stretch->last = std::max<int64_t>(stretch->last, number);
    };
    pollfd quit{commands, POLLIN, 0};
    constexpr timespec kPeriod{0, 300000};
    for (;;) {
        listener.consumeBlocks(read);
        me.dropped = listener.segment().i32(segment::kDroppedBlocks);
        if (::ppoll(&quit, 1, &kPeriod, nullptr) > 0) {
            break;
        }
    }
    listener.consumeBlocks(read);
    me.dropped = listener.segment().i32(segment::kDroppedBlocks);
    me.livedToTheEnd = readByte(commands) == 'q' ? 1 : 0;
    writeByte(replies, 'e');
    return readByte(commands) == 'x' ? 0 : 1;
}

struct Figures {
    uint64_t producerRuns = 0, listenerRuns = 0;
    uint64_t producerKills = 0, startUpKills = 0, producerEnds = 0, listenerKills = 0;
    uint64_t pauses = 0, hostileWrites = 0;
    uint64_t registrationsRefused = 0, opensRefused = 0, unexpectedEnds = 0;
    uint64_t longStops = 0;
};

struct LiveProducer {
    Child child;
    uint32_t run = 0;
    bool running = false;
};
struct LiveListener {
    Child child;
    uint32_t run = 0;
};

int reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

void closeChild(Child& child) {
    ::close(child.commands);
    ::close(child.replies);
    child = Child{};
}

// True when the child gives `reply`; otherwise it has ended, and is reaped and forgotten.
bool answers(Child& child, char reply) {
    if (readByte(child.replies) == reply) {
        return true;
    }
    reap(child.pid);
    closeChild(child);
    return false;
}

// A process the pausers may stop: a producer, or the listener of a listener run.
struct Pausable {
    pid_t pid;
    int64_t listenerRun;  // -1 for a producer
};

// Stops a chosen process for a while now and then (from `shortest` to `longest` ms), on a thread of its
// own: the supervisor may itself wait for the main lock that the stopped process holds.
class Pauser {
  public:
    Pauser(std::mt19937& random, int shortest, int longest)
        : seed_(random()), shortest_(shortest), longest_(longest) {}
    void offer(const std::vector<Pausable>& pids) {
        std::lock_guard lock(mutex_);
        pids_ = pids;
    }
    void start(double everySeconds) {
        thread_ = std::thread([this, everySeconds] { run(everySeconds); });
    }
    uint64_t stop() {
        done_ = true;
        thread_.join();
        return pauses_;
    }

  private:
    void run(double everySeconds) {
        std::mt19937 random(seed_);
        std::exponential_distribution<double> gap(1.0 / everySeconds);
        std::uniform_int_distribution<int> length(shortest_, longest_);
        while (!done_) {
            std::this_thread::sleep_for(std::chrono::duration<double>(gap(random)));
            pid_t pid = -1;
            {
                std::lock_guard lock(mutex_);
                if (!pids_.empty()) {
                    const Pausable chosen = pids_[random() % pids_.size()];
                    pid = chosen.pid;
                    if (chosen.listenerRun >= 0) {
                        book->listeners[chosen.listenerRun].stopped = 1;
                    }
                }
            }
            // A pidfd names the process itself: a signal never reaches another that took its number.
            const int pidfd = pid > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)) : -1;
            if (pidfd < 0) {
                continue;
            }
            if (::syscall(SYS_pidfd_send_signal, pidfd, SIGSTOP, nullptr, 0) == 0) {
                ++pauses_;
                std::this_thread::sleep_for(std::chrono::milliseconds(length(random)));
                ::syscall(SYS_pidfd_send_signal, pidfd, SIGCONT, nullptr, 0);
            }
            ::close(pidfd);
        }
    }

    uint32_t seed_;
    int shortest_;
    int longest_;
    std::mutex mutex_;
    std::vector<Pausable> pids_;
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::atomic<uint64_t> pauses_{0};
};

class Supervisor {
  public:
    Supervisor(const CompanionSettings& settings, int producerSlots, int largeSlots, int listenerSlots,
               double rate)
        : settings_(settings),
          boss_(settings),
          producerSlots_(producerSlots + largeSlots),
          largeSlots_(largeSlots),
          listenerSlots_(listenerSlots),
          rate_(rate),
          random_(20261225),
          pauser_(random_, 10, 1500),
          listenerStopper_(random_, 2000, 6000) {}

    int run(double seconds);

  private:
    // With the main lock: record k of every live listener.
    template <typename Change>
    void changeRecords(int k, Change change) {
        HeldLock held(boss_.mainLock());
        for (const LiveListener& listener : listeners_) {
            if (listener.child.pid > 0) {
                change(boss_.area().entry(kListenerTable, book->listeners[listener.run].records[k]),
                       book->listeners[listener.run].records[k]);
            }
        }
    }
    void deactivate(int k) {
        changeRecords(k, [](ByteView record, int32_t) {
            record.setU16(listenerRecord::kFlags,
                          record.u16(listenerRecord::kFlags) | listenerRecord::kInactive);
        });
    }
    void startProducer(int k);
    void endProducer(int k, bool kill);
    void startUpKill();
    void startListener(int l);
    void killListener(int l);
    void hostileWrite();
    void offerPids();
    int32_t openTickOf(uint32_t run, uint32_t& tick);
    bool check(Figures& figures);

    CompanionSettings settings_;
    Companion boss_;
    int producerSlots_;  // the last largeSlots_ of them send only large blocks
    int largeSlots_;
    int listenerSlots_;
    double rate_;
    std::mt19937 random_;
    Pauser pauser_;
    Pauser listenerStopper_;  // a listener stopped for seconds, its blocks unread
    std::vector<LiveProducer> producers_;
    std::vector<LiveListener> listeners_;
    uint32_t nextProducerRun_ = 0;
    uint32_t nextListenerRun_ = 0;
    Figures figures_;
    uint64_t hostileKinds_[7] = {};
};

void Supervisor::offerPids() {
    std::vector<Pausable> pids;
    std::vector<Pausable> listeners;
    for (const LiveProducer& producer : producers_) {
        if (producer.running) {
            pids.push_back({producer.child.pid, -1});
        }
    }
    for (const LiveListener& listener : listeners_) {
        if (listener.child.pid > 0) {
            pids.push_back({listener.child.pid, listener.run});
            listeners.push_back({listener.child.pid, listener.run});
        }
    }
    pauser_.offer(pids);
    listenerStopper_.offer(listeners);
}

void Supervisor::startProducer(int k) {
    LiveProducer& slot = producers_[k];
    for (int attempt = 0; attempt < 3 && !slot.running; ++attempt) {
        if (nextProducerRun_ == kMaxProducerRuns) {
            return;
        }
        const uint32_t run = nextProducerRun_++;
        ++figures_.producerRuns;
        book->producers[run].slot = k;
        book->producers[run].large = k >= producerSlots_ - largeSlots_ ? 1 : 0;
        book->producers[run].lastAnswered5 = -1;
        book->producers[run].state = kStarting;
        const double rate = book->producers[run].large != 0 ? kLargeRate : rate_;
        slot.child = startChild(
            [run, rate](int commands, int replies) { return runProducer(run, rate, commands, replies); },
            true);
        slot.run = run;
        if (!answers(slot.child, 'r')) {
            ++figures_.registrationsRefused;
            continue;
        }
        // The record of this slot takes only a stream opened from now on: this one's. The stream opened
        // before it is a few milliseconds older.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        changeRecords(k, [](ByteView record, int32_t) {
            record.setU32(listenerRecord::kStartTick, systemTick());
            record.setU16(listenerRecord::kFlags, record.u16(listenerRecord::kFlags) &
                                                      static_cast<uint16_t>(~listenerRecord::kInactive));
        });
        writeByte(slot.child.commands, 'o');
        if (!answers(slot.child, 'o')) {
            ++figures_.opensRefused;
            deactivate(k);
            continue;
        }
        slot.running = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    offerPids();
}

void Supervisor::endProducer(int k, bool kill) {
    LiveProducer& slot = producers_[k];
    if (!slot.running) {
        return;
    }
    // Its records link to nothing else once its stream has gone.
    deactivate(k);
    slot.running = false;
    offerPids();
    if (kill) {
        kestal::test::signalRunningChild(slot.child.pid, SIGKILL);
        ++figures_.producerKills;
    } else {
        writeByte(slot.child.commands, 'q');
        readByte(slot.child.replies);
        ++figures_.producerEnds;
    }
    const int status = reap(slot.child.pid);
    if (!kill && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        ++figures_.unexpectedEnds;
    }
    closeChild(slot.child);
}

void Supervisor::startUpKill() {
    // A producer killed at a random moment of its start-up, often while it makes or opens the objects.
    if (nextProducerRun_ == kMaxProducerRuns) {
        return;
    }
    const uint32_t run = nextProducerRun_++;
    book->producers[run].slot = -1;
    book->producers[run].lastAnswered5 = -1;
    book->producers[run].state = kStarting;
    const double rate = rate_;
    Child child = startChild(
        [run, rate](int commands, int replies) { return runProducer(run, rate, commands, replies); }, true);
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(random_)));
    kestal::test::signalRunningChild(child.pid, SIGKILL);
    reap(child.pid);
    closeChild(child);
    ++figures_.startUpKills;
}

void Supervisor::startListener(int l) {
    LiveListener& slot = listeners_[l];
    if (nextListenerRun_ == kMaxListenerRuns) {
        return;
    }
    const uint32_t run = nextListenerRun_++;
    ++figures_.listenerRuns;
    const CompanionSettings settings = settings_;
    const int producerSlots = producerSlots_;
    slot.child = startChild(
        [settings, run, l, producerSlots](int commands, int replies) {
            return runListener(settings, run, l, producerSlots, commands, replies);
        },
        true);
    slot.run = run;
    if (!answers(slot.child, 'r')) {
        ++figures_.unexpectedEnds;
        return;
    }
    // Each record links to the stream its slot's producer has open, which is the earliest opened from
    // that stream's open tick on.
    HeldLock held(boss_.mainLock());
    for (int k = 0; k < producerSlots_; ++k) {
        uint32_t tick = 0;
        if (!producers_[k].running || openTickOf(producers_[k].run, tick) < 0) {
            continue;
        }
        const int32_t index = book->listeners[run].records[k];
        const ByteView record = boss_.area().entry(kListenerTable, index);
        record.setU32(listenerRecord::kStartTick, tick);
        record.setU16(listenerRecord::kFlags,
                      record.u16(listenerRecord::kFlags) & static_cast<uint16_t>(~listenerRecord::kInactive));
        boss_.linkListener(index);
    }
    offerPids();
}

int32_t Supervisor::openTickOf(uint32_t run, uint32_t& tick) {
    const pid_t pid = producers_[book->producers[run].slot].child.pid;
    const ExchangeArea area = boss_.area();
    for (int32_t process = 0; process <= area.highest(kProcessTable); ++process) {
        const ByteView record = area.entry(kProcessTable, process);
        if (record.i32(processRecord::kInstanceId) == 0 || record.i32(processRecord::kProcessId) != pid) {
            continue;
        }
        for (int32_t stream = 0; stream <= area.highest(kStreamTable); ++stream) {
            const ByteView entry = area.entry(kStreamTable, stream);
            if (entry.i32(streamRecord::kId) != 0 && entry.i32(streamRecord::kOwnerSlot) == process &&
                (entry.i32(streamRecord::kFlags) & streamRecord::kClosed) == 0) {
                tick = entry.u32(streamRecord::kOpenTick);
                return stream;
            }
        }
    }
    return -1;
}

void Supervisor::killListener(int l) {
    LiveListener& slot = listeners_[l];
    if (slot.child.pid <= 0) {
        return;
    }
    kestal::test::signalRunningChild(slot.child.pid, SIGKILL);
    reap(slot.child.pid);
    book->listeners[slot.run].alive = 0;
    closeChild(slot.child);
    ++figures_.listenerKills;
    startListener(l);
}

void Supervisor::hostileWrite() {
    // What any process of the user can write without taking a record in use from its owner.
    HeldLock held(boss_.mainLock());
    const ExchangeArea area = boss_.area();
    const int kind = static_cast<int>(random_() % 7);
    const auto randomBytes = [&](ByteView bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes.data()[i] = static_cast<unsigned char>(random_());
        }
    };
    const auto freeEntry = [&](int table) -> ByteView {
        const int32_t capacity = kTables[table].capacity;
        const auto start = static_cast<int32_t>(random_() % static_cast<uint32_t>(capacity));
        for (int32_t i = 0; i < capacity; ++i) {
            const ByteView entry = area.entry(table, (start + i) % capacity);
            if (entry.i32(0) == 0) {
                return entry;
            }
        }
        return {};
    };
    switch (kind) {
        case 0:
        case 1:
        case 2: {
            const int table = kind == 0 ? kProcessTable : kind == 1 ? kListenerTable : kMappingTable;
            const ByteView entry = freeEntry(table);
            if (!entry) {
                return;
            }
            randomBytes(entry);
            if (table == kListenerTable) {
                // A stranger asking for streams: its links start empty and it asks for no data, so that
                // freeing it leaves the counts the real listeners made.
                entry.fill(listenerRecord::kContributions, 16, 0);
                for (int direction = 0; direction < 2; ++direction) {
                    listenerLinkOf(entry, direction).fill(0, listenerRecord::kLinkSize, 0);
                    listenerLinkOf(entry, direction).setI32(listenerLink::kStreamSlot, kEmptySlot);
                }
            }
            entry.setU32(0, static_cast<uint32_t>(random_()) | 1);
            break;
        }
        case 3:
            randomBytes(area.mixRecord(random_() % area::kMixRecordCount));
            break;
        case 4:
            randomBytes(area.recentLoader(random_() % area::kRecentLoaderCount));
            break;
        case 5: {
            const ByteView list = area.excludedPrograms();
            const std::size_t at = random_() % (list.size() - 16);
            randomBytes(list.sub(at, 16));
            list.data()[list.size() - 1] = 0;
            break;
        }
        default: {
            // Into the free part of a live listener's segment.
            const LiveListener& listener = listeners_[random_() % listeners_.size()];
            if (listener.child.pid <= 0) {
                return;
            }
            MappingPair pair;
            boss_.openNamedMapping(pair, segment::kSize, book->listeners[listener.run].instanceId,
                                   MappingOpen::existingOnly);
            const ByteView bytes = boss_.view(pair.view);
            if (bytes) {
                const uint32_t used = bytes.u32(segment::kUsed);
                if (used >= segment::kHeaderEnd && used + 4096 < segment::kSize) {
                    const uint32_t at =
                        used + 64 + static_cast<uint32_t>(random_() % (segment::kSize - used - 4096));
                    randomBytes(bytes.sub(at, 64));
                }
            }
            boss_.closeNamedMapping(pair);
            break;
        }
    }
    ++hostileKinds_[kind];
    ++figures_.hostileWrites;
}

int Supervisor::run(double seconds) {
    boss_.attachProcess();
    if (!boss_.registered()) {
        std::fprintf(stderr, "the supervisor could not register\n");
        return 2;
    }
    producers_.resize(static_cast<std::size_t>(producerSlots_));
    listeners_.resize(static_cast<std::size_t>(listenerSlots_));
    for (int l = 0; l < listenerSlots_; ++l) {
        startListener(l);
    }
    for (int k = 0; k < producerSlots_; ++k) {
        startProducer(k);
    }
    pauser_.start(1.5);
    listenerStopper_.start(15);
    std::printf(
        "%d producer slots (%d of large blocks at %.0f a second), %d listener slots, %.0f s at %.0f "
        "messages per second each\n",
        producerSlots_, largeSlots_, kLargeRate, listenerSlots_, seconds, rate_);
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    auto report = start + std::chrono::seconds(60);
    std::uniform_real_distribution<double> chance(0, 1);
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const double roll = chance(random_);
        const int k = static_cast<int>(random_() % static_cast<uint32_t>(producerSlots_));
        if (roll < 0.05) {
            endProducer(k, true);
            startProducer(k);
        } else if (roll < 0.07) {
            endProducer(k, false);
            startProducer(k);
        } else if (roll < 0.09) {
            startUpKill();
        } else if (roll < 0.105) {
            killListener(static_cast<int>(random_() % static_cast<uint32_t>(listenerSlots_)));
        } else if (roll < 0.25) {
            hostileWrite();
        }
        for (int slot = 0; slot < producerSlots_; ++slot) {
            // One that ended by itself (its messages ran out, or it was refused) starts afresh.
            LiveProducer& producer = producers_[slot];
            if (producer.running && ::waitpid(producer.child.pid, nullptr, WNOHANG) == producer.child.pid) {
                ++figures_.unexpectedEnds;
                producer.running = false;
                deactivate(slot);
                closeChild(producer.child);
                startProducer(slot);
            } else if (producer.running && book->producers[producer.run].sent >= kMessagesPerRun) {
                endProducer(slot, false);
                startProducer(slot);
            } else if (!producer.running) {
                startProducer(slot);
            }
        }
        if (Clock::now() >= report) {
            report += std::chrono::seconds(60);
            std::printf(
                "%.0f s: %llu producer runs, %llu kills, %llu start-up kills, %llu listener kills, %llu "
                "hostile writes\n",
                std::chrono::duration<double>(Clock::now() - start).count(),
                static_cast<unsigned long long>(figures_.producerRuns),
                static_cast<unsigned long long>(figures_.producerKills),
                static_cast<unsigned long long>(figures_.startUpKills),
                static_cast<unsigned long long>(figures_.listenerKills),
                static_cast<unsigned long long>(figures_.hostileWrites));
            std::fflush(stdout);
        }
    }
    figures_.pauses = pauser_.stop();
    figures_.longStops = listenerStopper_.stop();

    // The end: producers stop sending, listeners read what is left, then every record is inactive before
    // the streams close, so no record links to another producer's stream.
    for (LiveProducer& producer : producers_) {
        if (producer.running) {
            writeByte(producer.child.commands, 's');
            readByte(producer.child.replies);
        }
    }
    for (LiveListener& listener : listeners_) {
        if (listener.child.pid > 0) {
            writeByte(listener.child.commands, 'q');
            readByte(listener.child.replies);
        }
    }
    for (int k = 0; k < producerSlots_; ++k) {
        deactivate(k);
    }
    for (int k = 0; k < producerSlots_; ++k) {
        if (producers_[k].running) {
            writeByte(producers_[k].child.commands, 'q');
            readByte(producers_[k].child.replies);
            const int status = reap(producers_[k].child.pid);
            figures_.unexpectedEnds += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
            closeChild(producers_[k].child);
            producers_[k].running = false;
        }
    }
    for (LiveListener& listener : listeners_) {
        if (listener.child.pid > 0) {
            writeByte(listener.child.commands, 'x');
            const int status = reap(listener.child.pid);
            figures_.unexpectedEnds += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
            book->listeners[listener.run].alive = 0;
            closeChild(listener.child);
        }
    }
    boss_.detachProcess();
    std::vector<std::string> left;
    ObjectFolder folder;
    const ObjectNames names(settings_.nameSuffix);
    if (folder.open(settings_.objectFolder, settings_.group, names.guard()) == 0) {
        for (const std::string& name : folder.list()) {
            if (name != names.guard()) {
                left.push_back(name);
            }
        }
    }
    const bool sound = check(figures_);
    std::printf(
        "hostile writes by kind: process entries %llu, listener entries %llu, mapping entries %llu, mixer "
        "records %llu, recent loaders %llu, excluded programs %llu, segments' free part %llu\n",
        static_cast<unsigned long long>(hostileKinds_[0]), static_cast<unsigned long long>(hostileKinds_[1]),
        static_cast<unsigned long long>(hostileKinds_[2]), static_cast<unsigned long long>(hostileKinds_[3]),
        static_cast<unsigned long long>(hostileKinds_[4]), static_cast<unsigned long long>(hostileKinds_[5]),
        static_cast<unsigned long long>(hostileKinds_[6]));
    std::printf("objects left once every process had gone: %zu\n", left.size());
    for (const std::string& name : left) {
        std::printf("  %s\n", name.c_str());
    }
    return sound && left.empty() ? 0 : 1;
}

bool Supervisor::check(Figures& figures) {
    uint64_t sent = 0, answered5 = 0, answered4 = 0, received = 0, duplicated = 0, corrupted = 0, lost = 0,
             checked = 0;
    uint64_t largeSent = 0, largeAnswered5 = 0, largeAtNeverStopped = 0, largeMissedAtNeverStopped = 0;
    for (uint32_t run = 0; run < nextProducerRun_; ++run) {
        const ProducerRun& producer = book->producers[run];
        sent += producer.sent;
        answered5 += producer.answered5;
        answered4 += producer.answered4;
        if (producer.large != 0) {
            largeSent += producer.sent;
            largeAnswered5 += producer.answered5;
            // Whatever another listener did, one that was never stopped misses none of the large blocks
            // between the first and last it got, but for want of a free record while others hold them.
            for (int l = 0; l < listenerSlots_; ++l) {
                const Reception& reception = book->reception[l][run];
                for (int s = 0; s < reception.stretches; ++s) {
                    const Stretch& stretch = reception.stretch[s];
                    if (book->listeners[stretch.listenerRun].stopped != 0) {
                        continue;
                    }
                    for (int64_t n = stretch.first; n <= stretch.last; ++n) {
                        ++largeAtNeverStopped;
                        largeMissedAtNeverStopped +=
                            book->received[l][run].test(static_cast<uint32_t>(n)) ? 0 : 1;
                    }
                }
            }
        }
        if (producer.state == kRefused) {
            ++figures.registrationsRefused;
        }
        for (int l = 0; l < listenerSlots_; ++l) {
            const Reception& reception = book->reception[l][run];
            for (int s = 0; s < reception.stretches; ++s) {
                const Stretch& stretch = reception.stretch[s];
                const int64_t last = book->listeners[stretch.listenerRun].livedToTheEnd
                                         ? producer.lastAnswered5.load()
                                         : stretch.last;
                for (int64_t n = stretch.first; n <= last; ++n) {
                    if (book->answered[run].test(static_cast<uint32_t>(n))) {
                        ++checked;
                        if (!book->received[l][run].test(static_cast<uint32_t>(n))) {
                            ++lost;
                        }
                    }
                }
            }
        }
    }
    uint64_t neverStopped = 0, droppedAtNeverStopped = 0, droppedAtStopped = 0;
    for (uint32_t run = 0; run < nextListenerRun_; ++run) {
        const ListenerRun& listener = book->listeners[run];
        received += listener.received;
        duplicated += listener.duplicated;
        corrupted += listener.corrupted;
        const auto dropped = static_cast<uint64_t>(std::max(0, listener.dropped.load()));
        if (listener.stopped != 0) {
            droppedAtStopped += dropped;
        } else {
            ++neverStopped;
            droppedAtNeverStopped += dropped;
        }
    }
    std::printf(
        "processes: %llu producer runs (%llu killed mid-stream, %llu ended normally, %llu killed during "
        "start-up), %llu listener runs (%llu killed); %llu pauses; %llu listeners stopped for seconds; %llu "
        "hostile writes\n",
        static_cast<unsigned long long>(figures.producerRuns + figures.startUpKills),
        static_cast<unsigned long long>(figures.producerKills),
        static_cast<unsigned long long>(figures.producerEnds),
        static_cast<unsigned long long>(figures.startUpKills),
        static_cast<unsigned long long>(figures.listenerRuns),
        static_cast<unsigned long long>(figures.listenerKills),
        static_cast<unsigned long long>(figures.pauses), static_cast<unsigned long long>(figures.longStops),
        static_cast<unsigned long long>(figures.hostileWrites));
    std::printf(
        "messages: %llu sent, %llu answered 5, %llu answered 4; %llu blocks received; %llu answered 5 "
        "checked at a listener linked to them: %llu lost, %llu duplicated, %llu corrupted\n",
        static_cast<unsigned long long>(sent), static_cast<unsigned long long>(answered5),
        static_cast<unsigned long long>(answered4), static_cast<unsigned long long>(received),
        static_cast<unsigned long long>(checked), static_cast<unsigned long long>(lost),
        static_cast<unsigned long long>(duplicated), static_cast<unsigned long long>(corrupted));
    std::printf(
        "large blocks: %llu sent by large-block producers, %llu answered 5; blocks dropped (as the segments "
        "count them): %llu at listener runs that were stopped, %llu at the %llu listener runs never "
        "stopped\n",
        static_cast<unsigned long long>(largeSent), static_cast<unsigned long long>(largeAnswered5),
        static_cast<unsigned long long>(droppedAtStopped),
        static_cast<unsigned long long>(droppedAtNeverStopped),
        static_cast<unsigned long long>(neverStopped));
    std::printf("large blocks of large-block producers missed by listeners never stopped: %llu of %llu\n",
                static_cast<unsigned long long>(largeMissedAtNeverStopped),
                static_cast<unsigned long long>(largeAtNeverStopped));
    std::printf("refusals: %llu registrations, %llu stream opens; %llu processes ended unexpectedly\n",
                static_cast<unsigned long long>(figures.registrationsRefused),
                static_cast<unsigned long long>(figures.opensRefused),
                static_cast<unsigned long long>(figures.unexpectedEnds));
    return lost + duplicated + corrupted + figures.registrationsRefused + figures.opensRefused +
               figures.unexpectedEnds ==
           0;
}

}  // namespace

int chaosSoak(double seconds, int producers, int listeners, double rate, int largeProducers) {
    if (producers + largeProducers > kMaxProducerSlots || listeners > kMaxListenerSlots) {
        std::fprintf(stderr, "at most %d producers and %d listeners\n", kMaxProducerSlots, kMaxListenerSlots);
        return 2;
    }
    void* memory = ::mmap(nullptr, sizeof(Book), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) {
        std::fprintf(stderr, "no shared memory for the book\n");
        return 2;
    }
    book = static_cast<Book*>(memory);  // zero-filled, which is every field's start
    bench::BenchNamespace space;
    const CompanionSettings settings = space.settings();
    ::setenv("SONAUX_NAME_SUFFIX", settings.nameSuffix.c_str(), 1);
    ::setenv("SONAUX_OBJECT_DIR", settings.objectFolder.c_str(), 1);
    ::setenv("SONAUX_STORE_DIR", settings.storeRoot.c_str(), 1);
    ::signal(SIGPIPE, SIG_IGN);
    Supervisor supervisor(settings, producers, largeProducers, listeners, rate);
    const int result = supervisor.run(seconds);
    ::munmap(memory, sizeof(Book));
    return result;
}

}  // namespace sonaux::soak
