// The soak: producer processes that load the built libsonaux.so post numbered messages for a while,
// listener processes read every block, and at the end each message answered 5 must have reached every
// listener once, whole. Messages answered 4 (a segment or the block-mapping table was full) may reach some
// listeners and not others; they are counted apart.
//
//   sonaux_soak [seconds (600)] [producers (4)] [listeners (2)] [messages per second per producer (7000)]
//
// Exits 0 when nothing was lost, duplicated or corrupted. Each producer has a listener record of its own in
// every listener (a record takes only streams opened after its start tick), and every 4096th message of a
// producer travels in a block mapping.
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_namespace.h"
#include "companion.h"
#include "listener_fixture.h"
#include "soak_chaos.h"
#include "soak_common.h"
#include "wave_message.h"

namespace sonaux {
namespace {

using namespace layout;
using namespace soak;

// Message lengths are derived from the number alone, so producer and listener agree on them
// without exchanging anything. A changed value here must be seen by both roles, which holds as
// long as both run from this program.
constexpr uint32_t kLengths[] = {64, 512, 4096, 17640};
constexpr uint32_t kLargeLength = 2500000;
constexpr uint32_t kLargeEvery = 4096;

// Gives the data length of a message from its number. Numbers 0 to 3 give 64, 512, 4096 and 17640,
// number 4 starts again at 64, and 4095 would give 17640 by the cycle but gives 2500000 instead.
// The smallest length is above the eight bytes that stamp() writes.
uint32_t lengthOf(uint32_t number) {
    return number % kLargeEvery == kLargeEvery - 1 ? kLargeLength : kLengths[number % std::size(kLengths)];
}

// A set of message numbers, one bit each, that grows as higher numbers arrive. Number 130 lives in
// word 2, bit 2, so setting it first in an empty set makes three words. Producers record the
// numbers answered 5 in it, listeners the numbers received.
class Bitmap {
  public:
    // Returns whether the number was already in the set, which is how a listener recognises a
    // duplicate.
    bool testAndSet(uint32_t n) {
        if (n / 64 >= words_.size()) {
            words_.resize(n / 64 + 1);
        }
        const uint64_t bit = uint64_t{1} << (n % 64);
        const bool was = (words_[n / 64] & bit) != 0;
        words_[n / 64] |= bit;
        return was;
    }
    // A number past the last word reads as absent and does not grow the set, so two bitmaps of
    // different lengths can be compared number by number.
    bool test(uint32_t n) const {
        return n / 64 < words_.size() && (words_[n / 64] & (uint64_t{1} << (n % 64))) != 0;
    }
    // Writes the word count and then the raw words. load() relies on that order, and on writer and
    // reader being the same program.
    void save(std::ofstream& out) const {
        const uint64_t size = words_.size();
        out.write(reinterpret_cast<const char*>(&size), sizeof size);
        out.write(reinterpret_cast<const char*>(words_.data()), static_cast<std::streamsize>(size * 8));
    }
    void load(std::ifstream& in) {
        uint64_t size = 0;
        in.read(reinterpret_cast<char*>(&size), sizeof size);
        words_.resize(size);
        in.read(reinterpret_cast<char*>(words_.data()), static_cast<std::streamsize>(size * 8));
    }

  private:
    std::vector<uint64_t> words_;
};

// Tallies shared by both roles, each filling its own part. They pass between processes as raw
// bytes, so the struct must stay free of pointers and owning members.
struct Counts {
    uint64_t sent = 0;
    uint64_t done = 0;     // answered 5 (producer) or received (listener)
    uint64_t refused = 0;  // answered 4 (producer)
    uint64_t duplicated = 0;
    uint64_t corrupted = 0;
};

std::string resultPath(const std::string& root, const char* role, int index) {
    return root + "/" + role + "-" + std::to_string(index);
}

// A listener: one record per producer, added on 'a' just before that producer opens its stream; on 'g'
// it reads its segment until 'q', then writes what it received.
int runListener(const CompanionSettings& settings, const std::string& root, int index, int producers,
                int commands, int replies) {
    const Patterns patterns(kLargeLength);
    // This first record is the one for producer 0, which is why the loop below starts at 1.
    test::ListenerFixture listener(
        settings, {.flags = kWantsDirection1 | listenerRecord::kOnlyAfterStart, .startTick = systemTick()});
    {
        HeldLock held(listener.companion().mainLock());
        listener.companion().area().setI32(area::kDemandCounters + 4, 1);  // data is asked for
    }
    writeByte(replies, 'r');
    for (int k = 1; k < producers; ++k) {
        if (readByte(commands) != 'a') {
            return 1;
        }
        listener.addRecord(
            {.flags = kWantsDirection1 | listenerRecord::kOnlyAfterStart, .startTick = systemTick()});
        writeByte(replies, 'r');
    }
    if (readByte(commands) != 'g') {
        return 1;
    }
    // Each producer numbers its messages from 0, so duplicates can be told apart only with a
    // bitmap per producer.
    std::vector<Bitmap> received(static_cast<std::size_t>(producers));
    std::vector<Counts> counts(static_cast<std::size_t>(producers));
    Counts strays;  // blocks naming no producer of this run
    const auto read = [&](uint32_t, ByteView header, ByteView data) {
        // Opening a stream also leaves a block, which carries no numbered data and would otherwise
        // be checked as a message. Closing blocks are not filtered: producers post them after the
        // listeners have ended.
        if ((header.u32(blockHeader::kFlags) & waveMessage::kKindMask) == waveMessage::kOpen) {
            return;
        }
        const uint32_t number = header.u32(test::kMessageNumber);
        const uint32_t producer = header.u32(kProducerIndex);
        // The index comes from the received block, so it is checked before it selects a counter or
        // a bitmap.
        if (producer >= static_cast<uint32_t>(producers)) {
            ++strays.corrupted;
            return;
        }
        Counts& count = counts[producer];
        // Counts each arriving block, including duplicates and corrupted ones, so it can exceed
        // the count of distinct numbers.
        ++count.done;
        if (received[producer].testAndSet(number)) {
            ++count.duplicated;
        }
        // Producer and number come from the header and are compared with the stamp inside the
        // data, so a header joined to another message's data counts as corrupted even if the
        // pattern fits.
        if (!whole(patterns, data.data(), data.size(), lengthOf(number), producer, number)) {
            ++count.corrupted;
        }
    };
    pollfd quit{commands, POLLIN, 0};
    for (;;) {
        listener.consumeBlocks(read);
        // The one millisecond timeout paces the reading loop. The 'q' byte itself is not read,
        // since its arrival is enough, and a hangup of the pipe ends the loop too.
        if (::poll(&quit, 1, 1) > 0) {
            break;
        }
    }
    // Picks up what was posted after the last pass. The parent sends 'q' after it has stopped
    // waiting on the producers' 'f', so no numbered message follows from a producer that replied.
    listener.consumeBlocks(read);
    std::ofstream out(resultPath(root, "listener", index), std::ios::binary);
    for (int k = 0; k < producers; ++k) {
        out.write(reinterpret_cast<const char*>(&counts[static_cast<std::size_t>(k)]), sizeof(Counts));
        received[static_cast<std::size_t>(k)].save(out);
    }
    out.write(reinterpret_cast<const char*>(&strays), sizeof strays);
    return out ? 0 : 1;
}

using MapMessageFn = int32_t (*)(void*, void*, const void*, const void*);

// A producer: loads the library, opens its stream, and on 'g' posts numbered messages at `rate` per second
// for `seconds`, then closes the stream and writes which numbers were answered 5.
int runProducer(const std::string& root, int index, double seconds, double rate, int commands, int replies) {
    void* library = ::dlopen(SONAUX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    const auto mapMessage =
        library ? reinterpret_cast<MapMessageFn>(::dlsym(library, "MapMessage")) : nullptr;
    if (mapMessage == nullptr) {
        return 1;
    }
    Patterns patterns(kLargeLength);
    unsigned char status[statusRecord::kSize] = {};
    unsigned char result[streamResult::kSize] = {};
    const ByteView resultView(result, sizeof result);
    const auto open = test::waveMessage(waveMessage::kOpen, false, 0);
    if (mapMessage(status, result, open.data(), nullptr) != 5) {
        return 1;
    }
    // Kept aside because the result buffer is passed to each later call, and the slot is written
    // back into it before each one.
    const int32_t slot = resultView.i32(streamResult::kStreamSlot);
    writeByte(replies, 'r');
    if (readByte(commands) != 'g') {
        return 1;
    }
    Bitmap answered;
    Counts counts;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    for (uint32_t number = 0;; ++number) {
        // Pacing works in batches of 64 against times counted from the start, so a late batch is
        // followed without sleeping until the producer has caught up. At 7000 per second, number
        // 64 is due after about 9.1 ms.
        if (number % 64 == 0) {
            const auto due = start + std::chrono::duration<double>(number / rate);
            // The end is judged by due time, not by the clock, so a slow run still posts its full
            // count. With 600 s at 7000, number 4200000 is due exactly at the end and its batch
            // still goes out, making 4200064 messages.
            if (due > end) {
                break;
            }
            std::this_thread::sleep_until(due);
        }
        const uint32_t length = lengthOf(number);
        auto message = test::numberedMessage(number, length);
        ByteView(message.data(), message.size()).setU32(kProducerIndex, static_cast<uint32_t>(index));
        unsigned char* data = patterns.byParity[number % 2].data();
        // Overwrites the first eight bytes of the shared pattern in place. whole() checks those
        // against the stamp and compares the pattern from byte 8 on, so the buffer need not be
        // rebuilt for each message.
        stamp(data, static_cast<uint32_t>(index), number);
        resultView.setI32(streamResult::kStreamSlot, slot);
        ++counts.sent;
        if (mapMessage(status, result, message.data(), data) == 5) {
            ++counts.done;
            answered.testAndSet(number);
        } else {
            // Takes any answer but 5. The number stays out of the bitmap, so a listener that lacks
            // it is not charged with a loss.
            ++counts.refused;
        }
    }
    // Closed only once the listeners have stopped: a record whose stream closes relinks to another stream,
    // which would give that stream's messages to two records of one listener.
    writeByte(replies, 'f');
    if (readByte(commands) != 'c') {
        return 1;
    }
    const auto close = test::waveMessage(waveMessage::kClose, false, 0);
    resultView.setI32(streamResult::kStreamSlot, slot);
    mapMessage(status, result, close.data(), nullptr);
    std::ofstream out(resultPath(root, "producer", index), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&counts), sizeof counts);
    answered.save(out);
    return out ? 0 : 1;
}

// Runs the steady soak from the parent: starts the children in step, lets them run, stops them in
// order and compares their result files. Returns 0 when nothing was lost, duplicated or corrupted,
// 1 when something was, and 2 when a child failed.
int steadySoak(double seconds, int producers, int listeners, double rate) {
    bench::BenchNamespace space;
    // These settings go into the environment before the first fork, so that each child inherits
    // them.
    const CompanionSettings settings = space.settings();
    ::setenv("SONAUX_NAME_SUFFIX", settings.nameSuffix.c_str(), 1);
    ::setenv("SONAUX_OBJECT_DIR", settings.objectFolder.c_str(), 1);
    ::setenv("SONAUX_STORE_DIR", settings.storeRoot.c_str(), 1);
    const std::string root = settings.storeRoot + "-results";
    ::mkdir(root.c_str(), 0700);

    std::vector<Child> listening;
    for (int l = 0; l < listeners; ++l) {
        // Capturing by reference works because the child runs the lambda inside startChild, on its
        // own copy of this stack, where the index no longer changes.
        listening.push_back(startChild([&](int commands, int replies) {
            return runListener(settings, root, l, producers, commands, replies);
        }));
        if (readByte(listening.back().replies) != 'r') {
            std::fprintf(stderr, "listener %d did not start\n", l);
            return 2;
        }
    }
    // Each stream opens a few milliseconds after its records' start tick and before the next records'.
    std::vector<Child> producing;
    for (int p = 0; p < producers; ++p) {
        // Producer 0 is served by the record each listener made at its start. For the others each
        // listener adds one, matching the count of 'a' commands it waits for.
        if (p > 0) {
            for (Child& listener : listening) {
                writeByte(listener.commands, 'a');
                if (readByte(listener.replies) != 'r') {
                    return 2;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        producing.push_back(startChild([&](int commands, int replies) {
            return runProducer(root, p, seconds, rate, commands, replies);
        }));
        if (readByte(producing.back().replies) != 'r') {
            std::fprintf(stderr, "producer %d did not start\n", p);
            return 2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf("%d producers, %d listeners, %.0f s at %.0f messages per second each\n", producers, listeners,
                seconds, rate);
    for (Child& child : listening) {
        writeByte(child.commands, 'g');
    }
    for (Child& child : producing) {
        writeByte(child.commands, 'g');
    }
    int failed = 0;
    for (Child& child : producing) {
        // A producer that died closes its pipe end, so readByte returns '\0' here instead of
        // blocking, and that counts as a failure.
        failed += readByte(child.replies) == 'f' ? 0 : 1;
    }
    const auto reap = [&](Child& child) {
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        failed += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
    };
    // Listeners are stopped and reaped before any producer is told to close its stream, the order
    // that runProducer's wait for 'c' depends on.
    for (Child& child : listening) {
        writeByte(child.commands, 'q');
        reap(child);
    }
    for (Child& child : producing) {
        writeByte(child.commands, 'c');
        reap(child);
    }
    // Stops before the comparison, so the files read below come from children that ended with 0.
    if (failed != 0) {
        std::fprintf(stderr, "%d processes failed\n", failed);
        return 2;
    }

    std::vector<Counts> sent(static_cast<std::size_t>(producers));
    std::vector<Bitmap> answered(static_cast<std::size_t>(producers));
    uint64_t totalSent = 0;
    uint64_t totalRefused = 0;
    for (int p = 0; p < producers; ++p) {
        std::ifstream in(resultPath(root, "producer", p), std::ios::binary);
        in.read(reinterpret_cast<char*>(&sent[static_cast<std::size_t>(p)]), sizeof(Counts));
        answered[static_cast<std::size_t>(p)].load(in);
        totalSent += sent[static_cast<std::size_t>(p)].sent;
        totalRefused += sent[static_cast<std::size_t>(p)].refused;
    }
    uint64_t lost = 0;
    uint64_t duplicated = 0;
    uint64_t corrupted = 0;
    for (int l = 0; l < listeners; ++l) {
        std::ifstream in(resultPath(root, "listener", l), std::ios::binary);
        for (int p = 0; p < producers; ++p) {
            Counts counts;
            Bitmap received;
            in.read(reinterpret_cast<char*>(&counts), sizeof counts);
            received.load(in);
            uint64_t missing = 0;
            // Numbers run from 0 without gaps, refused ones included, so the bound is the count
            // sent. With three sent, 0 and 2 answered 5, and only 0 received, one is missing:
            // number 2.
            for (uint32_t n = 0; n < sent[static_cast<std::size_t>(p)].sent; ++n) {
                missing += answered[static_cast<std::size_t>(p)].test(n) && !received.test(n) ? 1 : 0;
            }
            std::printf(
                "listener %d, producer %d: %llu received, %llu lost, %llu duplicated, %llu corrupted\n", l, p,
                static_cast<unsigned long long>(counts.done), static_cast<unsigned long long>(missing),
                static_cast<unsigned long long>(counts.duplicated),
                static_cast<unsigned long long>(counts.corrupted));
            lost += missing;
            duplicated += counts.duplicated;
            corrupted += counts.corrupted;
        }
        // Read after the last producer's entry, as the listener wrote it. These blocks belong to
        // no producer, so they appear in the total alone.
        Counts strays;
        in.read(reinterpret_cast<char*>(&strays), sizeof strays);
        corrupted += strays.corrupted;
    }
    std::printf("messages: %llu sent, %llu answered 4; lost %llu, duplicated %llu, corrupted %llu\n",
                static_cast<unsigned long long>(totalSent), static_cast<unsigned long long>(totalRefused),
                static_cast<unsigned long long>(lost), static_cast<unsigned long long>(duplicated),
                static_cast<unsigned long long>(corrupted));
    // Refused messages are printed but do not affect the result.
    return lost + duplicated + corrupted == 0 ? 0 : 1;
}

}  // namespace
}  // namespace sonaux

int main(int argc, char** argv) {
    const bool chaos = argc > 1 && std::string(argv[1]) == "chaos";
    // The word "chaos" shifts the positions by one: in "chaos 60 4" the seconds are argument 2 and
    // the producers argument 3, while the listeners fall back to 3.
    const int first = chaos ? 2 : 1;
    const double seconds = argc > first ? std::atof(argv[first]) : 600;
    const int producers = argc > first + 1 ? std::atoi(argv[first + 1]) : 4;
    const int listeners = argc > first + 2 ? std::atoi(argv[first + 2]) : (chaos ? 3 : 2);
    const double rate = argc > first + 3 ? std::atof(argv[first + 3]) : 7000;
    // The chaos soak's producers of large blocks only, beside the others.
    const int largeProducers = chaos && argc > first + 4 ? std::atoi(argv[first + 4]) : (chaos ? 2 : 0);
    // Text that is not a number converts to 0, so it is turned away here for the first four
    // values.
    if (seconds <= 0 || producers < 1 || producers > 64 || listeners < 1 || listeners > 64 || rate <= 0 ||
        largeProducers < 0) {
        std::fprintf(stderr,
                     "usage: sonaux_soak [seconds] [producers] [listeners] [messages per second]\n"
                     "       sonaux_soak chaos [seconds] [producers] [listeners] [messages per second] "
                     "[producers of large blocks]\n");
        return 2;
    }
    return chaos ? sonaux::soak::chaosSoak(seconds, producers, listeners, rate, largeProducers)
                 : sonaux::steadySoak(seconds, producers, listeners, rate);
}
