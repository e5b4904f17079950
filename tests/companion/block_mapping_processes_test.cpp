// Large blocks travel in block mappings of their own. A block answered 5 waits in a live listener's
// segment, and its mapping with it, whatever becomes of the producer that made it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "area_reader.h"
#include "area_writer.h"
#include "companion.h"
#include "listener_fixture.h"
#include "probe_process.h"
#include "test_namespace.h"
#include "wave_message.h"

namespace sonaux {
namespace {

using namespace layout;

constexpr uint16_t kWantsDirection1 = listenerRecord::kWantsDirection0 << 1;

std::string openedSlot(test::ProbeProcess& producer) {
    const std::string opened = producer.ask("open 1");
    EXPECT_TRUE(opened.starts_with("5 slot:")) << opened;
    return opened.substr(7, opened.find(' ', 7) - 7);
}

bool inBlockMapping(const test::ListenerFixture::Block& block) {
    const ByteView header(const_cast<unsigned char*>(block.header.data()), blockHeader::kSize);
    return (header.u32(blockHeader::kFlags) & blockHeader::kInOwnMapping) != 0;
}

std::vector<std::string> onlyTheGuard(const test::TestNamespace& space) {
    return {ObjectNames(space.suffix()).guard()};
}

// A producer killed at `step` while it sends a block of 2,100,000 bytes, which goes in a block mapping, on
// a stream of `direction` (0: one no listener takes).
void killSendingABlock(const test::TestNamespace& space, const std::string& step, int direction = 1) {
    test::ProbeProcess doomed(space.environment(), true);
    ASSERT_EQ(doomed.ask("start-and-die 0"), "started registered");
    const std::string opened = doomed.ask("open " + std::to_string(direction));
    ASSERT_TRUE(opened.starts_with("5 slot:")) << opened;
    const std::string slot = opened.substr(7, opened.find(' ', 7) - 7);
    ASSERT_EQ(doomed.ask("die-at " + step), "armed");
    EXPECT_EQ(doomed.ask("data " + slot + " 2100000"), "killed at " + step);
}

TEST(SonauxBlockMappings, BlocksWaitingWhenTheirProducerEndsAreReadWhole) {
    enum class Ending { unloads, killed, killedHoldingTheMainLock };
    for (const Ending ending : {Ending::unloads, Ending::killed, Ending::killedHoldingTheMainLock}) {
        const auto context = "ending " + std::to_string(static_cast<int>(ending));
        test::TestNamespace space;
        {
            test::ListenerFixture listener(space.settings(), {.flags = kWantsDirection1});
            listener.askForData();
            constexpr uint32_t kLarge = 2100000;
            {
                test::ProbeProcess producer(space.environment());
                const std::string slot = openedSlot(producer);
                listener.takeBlocks();
                for (int i = 0; i < 2; ++i) {
                    ASSERT_TRUE(producer.ask("data " + slot + " " + std::to_string(kLarge)).starts_with("5 "))
                        << context;
                }
                if (ending == Ending::unloads) {
                    EXPECT_EQ(producer.quit(), 0);
                } else {
                    if (ending == Ending::killedHoldingTheMainLock) {
                        ASSERT_EQ(producer.ask("hold-main-lock"), "held");
                    }
                    producer.kill();
                }
            }
            // The next producer runs the table of block mappings full, so it reclaims, and it is the
            // first to take a lock that a dead holder may have left.
            test::ProbeProcess next(space.environment());
            const std::string slot = openedSlot(next);
            constexpr uint32_t kNextLarge = 2200000;
            const std::string data = "data " + slot + " " + std::to_string(kNextLarge);
            EXPECT_TRUE(next.ask(data).starts_with("5 ")) << context;
            // Three records now hold blocks that wait unread, and the last stays free for any listener
            // that comes: this one is dropped.
            EXPECT_TRUE(next.ask(data).starts_with("4 ")) << context;

            const auto blocks = listener.takeBlocks();
            ASSERT_EQ(blocks.size(), 4u) << context;  // two, the next producer's open and its one block
            for (const std::size_t i : {0u, 1u}) {
                EXPECT_TRUE(inBlockMapping(blocks[i])) << context << " block " << i;
                EXPECT_TRUE(blocks[i].data == test::waveData(kLarge)) << context << " block " << i;
            }
            EXPECT_TRUE(blocks[3].data == test::waveData(kNextLarge)) << context;
            // Once read, their records are free again, at the next message of any producer.
            EXPECT_TRUE(next.ask("data " + slot + " 64").starts_with("5 ")) << context;
            EXPECT_EQ(listener.companion().area().inUse(kMappingTable), 0) << context;
            listener.takeBlocks();
            for (int i = 0; i < 4; ++i) {
                EXPECT_TRUE(next.ask(data).starts_with("5 ")) << context << " " << i;
                const auto more = listener.takeBlocks();
                ASSERT_EQ(more.size(), 1u) << context;
                EXPECT_TRUE(more[0].data == test::waveData(kNextLarge)) << context;
            }
            // A producer that leaves after its block was read frees the record at once.
            EXPECT_TRUE(next.ask(data).starts_with("5 ")) << context;
            listener.takeBlocks();
            EXPECT_EQ(next.quit(), 0);
            EXPECT_EQ(listener.companion().area().inUse(kMappingTable), 0) << context;
        }
        EXPECT_EQ(space.objectNames(), onlyTheGuard(space)) << context;  // no mapping is left behind
    }
}

TEST(SonauxBlockMappings, AProducerKilledBeforeItsBlockWasInTheSegmentHoldsNoRecord) {
    test::TestNamespace space;
    {
        test::ListenerFixture listener(space.settings(), {.flags = kWantsDirection1});
        listener.askForData();
        // Killed with its block mapping made and its record filled in, before the copy.
        killSendingABlock(space, "block mapping made");
        listener.takeBlocks();
        // Every record is there for the next producer's blocks, which wait unread: three of them, the
        // last record staying free for any listener that comes.
        test::ProbeProcess next(space.environment());
        const std::string slot = openedSlot(next);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(next.ask("data " + slot + " 2200000").starts_with("5 ")) << i;
        }
        const auto blocks = listener.takeBlocks();
        ASSERT_EQ(blocks.size(), 4u);
        for (std::size_t i = 1; i < blocks.size(); ++i) {
            EXPECT_TRUE(blocks[i].data == test::waveData(2200000)) << i;
        }
        EXPECT_EQ(next.quit(), 0);
    }
    EXPECT_EQ(space.objectNames(), onlyTheGuard(space));
}

TEST(SonauxBlockMappings, AProducerKilledMakingItsBlockMappingLeavesNoFileWhileTheListenerLives) {
    const auto leftOver = [](const test::TestNamespace& space, const std::string& part) {
        const auto names = space.objectNames();
        return std::count_if(names.begin(), names.end(),
                             [&](const std::string& name) { return name.find(part) != std::string::npos; });
    };
    struct Case {
        const char* step;  // made, sized and filled outside the main lock; linked into place under it; its
                           // staging name removed after it
        int direction;     // 0: a stream no listener takes, whose dead producer nobody reclaims
    };
    for (const Case& c :
         {Case{"block staging made", 1}, Case{"block staging filled", 1}, Case{"block mapping made", 1},
          Case{"block published", 1}, Case{"block staging filled", 0}}) {
        const std::string context = std::string(c.step) + " " + std::to_string(c.direction);
        test::TestNamespace space;
        {
            test::ListenerFixture listener(space.settings(), {.flags = kWantsDirection1});
            listener.askForData();
            killSendingABlock(space, c.step, c.direction);
            // The next producer's stream takes the listener from the dead one's, whose record goes, and
            // with it what that one left of its block.
            test::ProbeProcess next(space.environment());
            const std::string slot = openedSlot(next);
            EXPECT_TRUE(next.ask("data " + slot + " 64").starts_with("5 ")) << context;
            if (c.direction == 1) {
                EXPECT_EQ(leftOver(space, " new"), 0) << context;
            }
            // A large block of its own: whatever a maker that died left is removed before it is made.
            EXPECT_TRUE(next.ask("data " + slot + " 2200000").starts_with("5 ")) << context;
            EXPECT_EQ(leftOver(space, " new"), 0) << context;
            // Once the listener has read, every record is free again and no block's file is left.
            listener.takeBlocks();
            EXPECT_TRUE(next.ask("data " + slot + " 64").starts_with("5 ")) << context;
            EXPECT_EQ(listener.companion().area().inUse(kMappingTable), 0) << context;
            EXPECT_EQ(leftOver(space, " 2100000 "), 0) << context;
            EXPECT_EQ(leftOver(space, " 2200000 "), 0) << context;
            EXPECT_EQ(next.quit(), 0);
        }
        EXPECT_EQ(space.objectNames(), onlyTheGuard(space)) << context;
    }
}

// Three listeners of 2.2 MB blocks, one of them stopped with SIGSTOP while it holds unread blocks: the
// four block mapping records serve everyone, so the stopped one keeps only its share and loses the rest
// of its own blocks, counted in its own segment, while the live ones get every block.
TEST(SonauxBlockMappings, AStoppedListenerLosesOnlyItsOwnLargeBlocks) {
    constexpr uint32_t kLarge = 2200000;
    const uint16_t kFromProbes = kWantsDirection1 | listenerRecord::kOnlyNamedProgram;
    // The stopped listener takes the same producer's blocks, or another program's: this test program's.
    for (const bool otherProgram : {false, true}) {
        const std::string context = otherProgram ? "another program" : "the same producer";
        test::TestNamespace space;
        test::ListenerFixture first(space.settings(), {.flags = kFromProbes, .programName = "sonaux_probe"});
        first.askForData();
        test::ProbeProcess stalled(space.environment(), true);
        const std::string stalledFlags =
            otherProgram ? std::to_string(kFromProbes) + " sonaux_tests" : std::to_string(kWantsDirection1);
        ASSERT_EQ(stalled.ask("listen " + stalledFlags), "1") << context;
        test::ListenerFixture third(space.settings(), {.flags = kFromProbes, .programName = "sonaux_probe"});
        const uint32_t stalledId =
            first.companion().area().entry(kListenerTable, 1).u32(listenerRecord::kInstanceId);
        int droppedForStalled = 0;
        Companion otherProducer(space.settings());
        if (otherProgram) {
            // Blocks of this program, which only the stalled listener takes and never reads.
            otherProducer.attachProcess();
            ASSERT_TRUE(otherProducer.registered());
            unsigned char status[218] = {};
            unsigned char result[12] = {};
            const auto open = test::waveMessage(waveMessage::kOpen, false, 0);
            ASSERT_EQ(otherProducer.mapMessage(status, result, open.data(), nullptr), 5);
            const auto message = test::waveMessage(0, false, kLarge);
            const auto data = test::waveData(kLarge);
            for (int i = 0; i < 6; ++i) {
                droppedForStalled +=
                    otherProducer.mapMessage(status, result, message.data(), data.data()) == 5 ? 0 : 1;
            }
        }
        ASSERT_TRUE(stalled.signal(SIGSTOP));
        test::ProbeProcess producer(space.environment());
        const std::string slot = openedSlot(producer);
        first.takeBlocks();
        third.takeBlocks();
        constexpr int kBlocks = 16;
        for (int i = 0; i < kBlocks; ++i) {
            const std::string reply = producer.ask("data " + slot + " " + std::to_string(kLarge));
            EXPECT_TRUE(reply.starts_with("5 ") || (!otherProgram && reply.starts_with("4 ")))
                << context << " " << i << ": " << reply;
            droppedForStalled += reply.starts_with("4 ") ? 1 : 0;
            for (test::ListenerFixture* live : {&first, &third}) {
                const auto blocks = live->takeBlocks();
                ASSERT_EQ(blocks.size(), 1u) << context << " " << i;
                EXPECT_TRUE(inBlockMapping(blocks[0])) << context << " " << i;
                EXPECT_TRUE(blocks[0].data == test::waveData(kLarge)) << context << " " << i;
            }
        }
        EXPECT_GT(droppedForStalled, 0) << context;
        {
            const test::ReadOnlyMapping segment(space.objectFolder(),
                                                first.companion().names().mapping(segment::kSize, stalledId));
            ASSERT_TRUE(segment.valid()) << context;
            EXPECT_EQ(segment.bytes().i32(segment::kDroppedBlocks), droppedForStalled) << context;
        }
        EXPECT_EQ(first.segment().i32(segment::kDroppedBlocks), 0) << context;
        EXPECT_EQ(third.segment().i32(segment::kDroppedBlocks), 0) << context;
        ASSERT_TRUE(stalled.signal(SIGCONT));
        EXPECT_EQ(stalled.ask("pid"), std::to_string(stalled.pid())) << context;
        EXPECT_EQ(producer.quit(), 0);
    }
}

// A producer stopped (SIGSTOP, Ctrl-Z, a debugger) at each step of a large send in turn, and in each
// part of its copy: another producer's messages and a new process's start go on meanwhile. Only the
// block's linking into place and its publishing are left under the main lock.
TEST(SonauxBlockMappings, AProducerStoppedAnywhereInALargeSendHoldsNobodyUp) {
    using namespace std::chrono_literals;
    constexpr auto kGenerous = 5s;  // a bound for waits that take milliseconds; never a measure
    constexpr uint32_t kLarge = 6000000;
    test::TestNamespace space;
    test::ListenerFixture large(space.settings(), {.flags = kWantsDirection1});
    large.askForData();
    test::ListenerFixture small(space.settings(), {.flags = listenerRecord::kWantsDirection0});
    test::ProbeProcess stoppable(space.environment(), true);
    ASSERT_EQ(stoppable.ask("start-and-die 0"), "started registered");
    const std::string slot = openedSlot(stoppable);
    test::ProbeProcess other(space.environment());
    const std::string opened = other.ask("open 0");
    ASSERT_TRUE(opened.starts_with("5 slot:")) << opened;
    const std::string otherSlot = opened.substr(7, opened.find(' ', 7) - 7);
    large.takeBlocks();
    small.takeBlocks();

    int stops = 0;
    bool finished = false;
    for (int point = 1; point < 64 && !finished && !::testing::Test::HasFailure(); ++point) {
        ASSERT_EQ(stoppable.ask("stop-at " + std::to_string(point)), "armed");
        stoppable.send("data " + slot + " " + std::to_string(kLarge));
        const std::string line = stoppable.readLineWithin(kGenerous);
        finished = !line.starts_with("stopped at ");
        // The probe says where it stops just before it stops: a SIGCONT sent in between would be lost.
        if (!finished) {
            ASSERT_TRUE(stoppable.stoppedWithin(kGenerous)) << line;
        }
        bool otherSent = false;
        if (finished) {
            EXPECT_TRUE(line.starts_with("5 ")) << point << ": " << line;  // the send passed fewer points
        } else if (const std::string step = line.substr(11); step != "block mapping made") {
            ++stops;
            other.send("data " + otherSlot + " 1000");
            otherSent = true;
            EXPECT_TRUE(other.readLineWithin(kGenerous).starts_with("5 ")) << "stopped at " << step;
            test::ProbeProcess newcomer(space.environment(), true);
            newcomer.send("load");
            EXPECT_EQ(newcomer.readLineWithin(kGenerous), "loaded") << "stopped at " << step;
            if (!::testing::Test::HasFailure()) {
                newcomer.send("status");
                EXPECT_TRUE(newcomer.readLineWithin(kGenerous).starts_with("5 ")) << "stopped at " << step;
            }
            if (!::testing::Test::HasFailure()) {
                EXPECT_EQ(newcomer.quit(), 0);
            }
        }
        if (!finished) {
            ASSERT_TRUE(stoppable.signal(SIGCONT));
            const std::string reply = stoppable.readLineWithin(kGenerous);
            EXPECT_TRUE(reply.starts_with("5 ")) << point << ": " << reply;
        }
        // Read only now: the test's own listeners wait for the main lock without a bound.
        if (::testing::Test::HasFailure()) {
            break;
        }
        EXPECT_EQ(small.takeBlocks().size(), otherSent ? 1u : 0u) << point;
        const auto blocks = large.takeBlocks();
        ASSERT_EQ(blocks.size(), 1u) << point;
        EXPECT_TRUE(blocks[0].data == test::waveData(kLarge)) << point;
    }
    EXPECT_TRUE(finished);
    EXPECT_GE(stops, 4);  // its staging, each part of its copy, and after its publishing
}

// A large block needs a mapping record, and the table is full: the reclaim that frees records of the dead
// also frees a dead listener the message is being written to, and this process's view of its segment.
TEST(SonauxBlockMappings, AListenerReclaimedWhileItsLargeBlockIsPlacedGetsNothing) {
    test::TestNamespace space;
    test::ListenerFixture side(space.settings(), {.flags = 0});
    side.askForData();
    test::ProbeProcess doomed(space.environment(), true);
    ASSERT_EQ(doomed.ask("listen " + std::to_string(kWantsDirection1)), "1");
    test::ProbeProcess producer(space.environment());
    const std::string slot = openedSlot(producer);
    ASSERT_TRUE(producer.ask("data " + slot + " 64").starts_with("5 "));  // its segment is mapped
    doomed.kill();
    {
        // Four records of blocks that a listener which has gone never read: only a reclaim frees them.
        HeldLock held(side.companion().mainLock());
        for (int32_t index = 0; index < 4; ++index) {
            const ByteView record = test::putEntry(side.companion(), kMappingTable, index, 101 + index);
            record.setU32(mappingRecord::kHolderId[1], 0x00012345);
        }
    }
    const std::string reply = producer.ask("data " + slot + " 2200000");
    EXPECT_TRUE(reply.starts_with("5 ")) << reply;
    EXPECT_TRUE(producer.ask("data " + slot + " 2200000").starts_with("5 "));
    EXPECT_EQ(side.companion().area().inUse(kMappingTable), 0);
    EXPECT_EQ(producer.quit(), 0);
}

// A producer process flooding large blocks, telling after each message what it answered.
struct Flood {
    std::unique_ptr<test::ProbeProcess> process;
    std::set<uint32_t> answered;  // numbers answered 5
    uint32_t length = 0;

    bool readReport() {
        const std::string line = process->readLine();
        if (line == "<eof>") {
            return false;
        }
        const auto blank = line.find(' ');
        if (line.substr(blank + 1) == "5") {
            answered.insert(static_cast<uint32_t>(std::stoul(line.substr(0, blank))));
        }
        return true;
    }
};

// A producer keeps its last large block's file open until its next message. A child it makes with fork and
// no exec must not keep that file's memory alive after the parent has let it go, nor any other of the
// library's files, and a child that registers afresh keeps its own.
TEST(SonauxBlockMappings, AForkedChildKeepsNoneOfTheProducersFilesOpen) {
    test::TestNamespace space;
    test::ListenerFixture listener(space.settings(), {.flags = kWantsDirection1});
    listener.askForData();
    test::ProbeProcess producer(space.environment());
    const std::string slot = openedSlot(producer);
    ASSERT_TRUE(producer.ask("data " + slot + " 2200000").starts_with("5 "));
    const std::string files = producer.ask("forkfiles");
    ASSERT_TRUE(files.starts_with("parent:")) << files;
    // The area, the locks, the marker, the segment and the block's file, as the parent holds them.
    const int parentFiles = std::stoi(files.substr(7));
    const int parentBlockFiles = std::stoi(files.substr(files.find(' ') + 1));
    EXPECT_GE(parentFiles, 5) << files;
    EXPECT_EQ(parentBlockFiles, 1) << files;
    EXPECT_EQ(files.substr(files.find("child:")), "child:0 0");
    // A child that registers afresh: the library never closes a descriptor of the child's own that has the
    // number of a file its parent had let the library keep.
    const std::string reply = producer.ask("forkregister");
    EXPECT_EQ(reply, std::to_string(parentFiles) + " " + std::to_string(parentFiles) + " 5");
    const auto blocks = listener.takeBlocks();
    ASSERT_EQ(blocks.size(), 2u);  // the open and the block: the child's open went nowhere
    EXPECT_TRUE(blocks[1].data == test::waveData(2200000));
}

// A large block whose file cannot be filled (here a file-size limit) is said once in the message's
// status text, however many listeners it was for, and leaves nothing behind.
TEST(SonauxBlockMappings, AFillThatFailsIsSaidOnceAndLeavesNothing) {
    test::TestNamespace space;
    {
        test::ListenerFixture first(space.settings(), {.flags = kWantsDirection1});
        first.askForData();
        test::ListenerFixture second(space.settings(), {.flags = kWantsDirection1});
        test::ProbeProcess producer(space.environment());
        const std::string slot = openedSlot(producer);
        first.takeBlocks();
        second.takeBlocks();
        ASSERT_EQ(producer.ask("limit-file-size 1000000"), "limited");
        const std::string reply = producer.ask("data " + slot + " 2200000");
        EXPECT_TRUE(reply.starts_with("4 ")) << reply;
        EXPECT_TRUE(reply.ends_with(" text:\\n32: Err.1-27 f. CreateFileMapping")) << reply;
        for (test::ListenerFixture* listener : {&first, &second}) {
            EXPECT_TRUE(listener->takeBlocks().empty());
            EXPECT_EQ(listener->segment().i32(segment::kDroppedBlocks), 1);
        }
        EXPECT_EQ(first.companion().area().inUse(kMappingTable), 0);
        const auto names = space.objectNames();
        EXPECT_EQ(std::count_if(
                      names.begin(), names.end(),
                      [](const std::string& name) { return name.find(" 2200000 ") != std::string::npos; }),
                  0);
        EXPECT_EQ(producer.quit(), 0);
    }
    EXPECT_EQ(space.objectNames(), onlyTheGuard(space));
}

// A listener killed with -9 while its large blocks wait unread gives their records and files back as soon
// as it is found dead: at the next large block it is offered, or, when no block comes its way any more,
// once its records would cost a live listener its share. Nor does a dead listener that holds none wait
// for a record. A listener that stalls afterwards keeps what the share gives it.
TEST(SonauxBlockMappings, AListenerKilledWithUnreadLargeBlocksGivesTheirRecordsBack) {
    constexpr uint32_t kLarge = 2200000;
    const std::string large = " " + std::to_string(kLarge);
    struct Case {
        const char* what;
        bool sameStream;  // else its stream sends nothing after its death
        int unread;
    };
    for (const Case& c : {Case{"unread blocks of the readers' stream", true, 2},
                          Case{"unread blocks of a stream that sends no more", false, 2},
                          Case{"no unread block", false, 0}}) {
        test::TestNamespace space;
        test::ListenerFixture reader(space.settings(), {.flags = kWantsDirection1});
        reader.askForData();
        test::ProbeProcess doomed(space.environment(), true);
        const uint16_t doomedFlags = c.sameStream ? kWantsDirection1 : listenerRecord::kWantsDirection0;
        ASSERT_EQ(doomed.ask("listen " + std::to_string(doomedFlags)), "1");
        const uint32_t doomedId =
            reader.companion().area().entry(kListenerTable, 1).u32(listenerRecord::kInstanceId);
        test::ProbeProcess producer(space.environment());
        const std::string slot = openedSlot(producer);
        std::string doomedSlot = slot;
        if (!c.sameStream) {
            const std::string opened = producer.ask("open 0");
            ASSERT_TRUE(opened.starts_with("5 slot:")) << opened;
            doomedSlot = opened.substr(7, opened.find(' ', 7) - 7);
        }
        reader.takeBlocks();
        for (int i = 0; i < c.unread; ++i) {
            ASSERT_TRUE(producer.ask("data " + doomedSlot + large).starts_with("5 ")) << c.what;
            reader.takeBlocks();
        }
        // The ids of the block mappings whose records name the listener.
        const auto recordsOf = [&](uint32_t listenerId) {
            std::vector<uint32_t> ids;
            HeldLock held(reader.companion().mainLock());
            for (int32_t index = 0; index < kTables[kMappingTable].capacity; ++index) {
                const ByteView record = reader.companion().area().entry(kMappingTable, index);
                if (record.i32(mappingRecord::kId) > 0 &&
                    record.u32(mappingRecord::kHolderId[1]) == listenerId) {
                    ids.push_back(record.u32(mappingRecord::kId));
                }
            }
            return ids;
        };
        const auto doomedBlocks = recordsOf(doomedId);
        ASSERT_EQ(doomedBlocks.size(), static_cast<std::size_t>(c.unread)) << c.what;
        doomed.kill();

        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(producer.ask("data " + slot + large).starts_with("5 ")) << c.what << " " << i;
            const auto blocks = reader.takeBlocks();
            ASSERT_EQ(blocks.size(), 1u) << c.what << " " << i;
            EXPECT_TRUE(blocks[0].data == test::waveData(kLarge)) << c.what << " " << i;
        }
        if (c.sameStream) {
            EXPECT_TRUE(recordsOf(doomedId).empty()) << c.what;
            for (const uint32_t id : doomedBlocks) {
                EXPECT_FALSE(space.hasObject(reader.companion().names().mapping(kLarge, id))) << c.what;
            }
        }

        test::ListenerFixture stalled(space.settings(), {.flags = kWantsDirection1});
        ASSERT_TRUE(producer.ask("open 1").starts_with("5 ")) << c.what;  // links the new listener
        ASSERT_EQ(stalled.linkedStream(1), std::stoi(slot)) << c.what;
        constexpr int kBlocks = 4;
        for (int i = 0; i < kBlocks; ++i) {
            const std::string reply = producer.ask("data " + slot + large);
            EXPECT_TRUE(reply.starts_with(i < 3 ? "5 " : "4 ")) << c.what << " " << i << ": " << reply;
            const auto blocks = reader.takeBlocks();
            ASSERT_EQ(blocks.size(), 1u) << c.what << " " << i;
            EXPECT_TRUE(blocks[0].data == test::waveData(kLarge)) << c.what << " " << i;
        }
        const auto kept = stalled.takeBlocks();
        EXPECT_EQ(std::count_if(kept.begin(), kept.end(),
                                [](const auto& block) { return block.data == test::waveData(kLarge); }),
                  3)
            << c.what;
        EXPECT_EQ(stalled.segment().i32(segment::kDroppedBlocks), 1) << c.what;
        EXPECT_TRUE(recordsOf(doomedId).empty()) << c.what;
        for (const uint32_t id : doomedBlocks) {
            EXPECT_FALSE(space.hasObject(reader.companion().names().mapping(kLarge, id))) << c.what;
        }
        EXPECT_EQ(producer.quit(), 0);
    }
}

TEST(SonauxBlockMappings, ProducersKilledMidStreamLoseNoBlockAnswered5) {
    test::TestNamespace space;
    {
        test::ListenerFixture listener(space.settings(), {.flags = kWantsDirection1});
        listener.askForData();
        const uint32_t lengths[] = {2100000, 2500000, 3000000};
        // Each producer numbers its messages from a million times its round.
        std::map<uint32_t, uint32_t> received;  // message number: times read
        int torn = 0;
        const auto drain = [&] {
            for (const auto& block : listener.takeBlocks()) {
                const ByteView header(const_cast<unsigned char*>(block.header.data()), blockHeader::kSize);
                if ((header.u32(blockHeader::kFlags) & waveMessage::kKindMask) == waveMessage::kOpen) {
                    continue;
                }
                const uint32_t number = header.u32(test::kMessageNumber);
                torn += block.data == test::numberedData(number, lengths[number / 1000000 % 3]) ? 0 : 1;
                ++received[number];
            }
        };
        std::vector<std::set<uint32_t>> answered;
        for (uint32_t round = 0; round < 12; ++round) {
            Flood flood{std::make_unique<test::ProbeProcess>(space.environment()), {}, lengths[round % 3]};
            const std::string slot = openedSlot(*flood.process);
            flood.process->send("flood-report " + slot + " " + std::to_string(flood.length) + " " +
                                std::to_string(1000000 * round));
            // The listener reads at its own pace, every third report: the producer before this one may
            // have left blocks waiting while this one runs the table of block mappings full.
            const std::size_t reports = 2 + round % 4;
            for (std::size_t i = 0; i < reports && flood.readReport(); ++i) {
                if (i % 3 == 2) {
                    drain();
                }
            }
            flood.process->kill();
            while (flood.readReport()) {
            }
            answered.push_back(flood.answered);
        }
        drain();
        EXPECT_EQ(torn, 0);
        std::size_t total = 0;
        for (std::size_t round = 0; round < answered.size(); ++round) {
            for (const uint32_t number : answered[round]) {
                EXPECT_EQ(received[number], 1u)
                    << "round " << round << ": message " << number << " answered 5";
            }
            total += answered[round].size();
        }
        EXPECT_GE(total, 12u);
    }
    EXPECT_EQ(space.objectNames(), onlyTheGuard(space));
}

}  // namespace
}  // namespace sonaux
