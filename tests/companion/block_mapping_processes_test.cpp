// Large blocks travel in block mappings of their own. A block answered 5 waits in a live listener's
// segment, and its mapping with it, whatever becomes of the producer that made it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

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

// A producer killed at `step` while it sends a block of 2,100,000 bytes, which goes in a block mapping.
void killSendingABlock(const test::TestNamespace& space, const std::string& step) {
    test::ProbeProcess doomed(space.environment(), true);
    ASSERT_EQ(doomed.ask("start-and-die 0"), "started registered");
    const std::string slot = openedSlot(doomed);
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
                for (int i = 0; i < 3; ++i) {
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
            // Every record now holds a block that waits unread: this one is dropped, as the Part says.
            EXPECT_TRUE(next.ask(data).starts_with("4 ")) << context;

            const auto blocks = listener.takeBlocks();
            ASSERT_EQ(blocks.size(), 5u) << context;  // three, the next producer's open and its one block
            for (const std::size_t i : {0u, 1u, 2u}) {
                EXPECT_TRUE(inBlockMapping(blocks[i])) << context << " block " << i;
                EXPECT_TRUE(blocks[i].data == test::waveData(kLarge)) << context << " block " << i;
            }
            EXPECT_TRUE(blocks[4].data == test::waveData(kNextLarge)) << context;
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
        // All four records are there for the next producer's blocks, which wait unread.
        test::ProbeProcess next(space.environment());
        const std::string slot = openedSlot(next);
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(next.ask("data " + slot + " 2200000").starts_with("5 ")) << i;
        }
        const auto blocks = listener.takeBlocks();
        ASSERT_EQ(blocks.size(), 5u);
        for (std::size_t i = 1; i < blocks.size(); ++i) {
            EXPECT_TRUE(blocks[i].data == test::waveData(2200000)) << i;
        }
        EXPECT_EQ(next.quit(), 0);
    }
    EXPECT_EQ(space.objectNames(), onlyTheGuard(space));
}

TEST(SonauxBlockMappings, AProducerKilledMakingItsBlockMappingLeavesNoFileWhileTheListenerLives) {
    for (const std::string step : {"staged", "sized", "linked"}) {
        test::TestNamespace space;
        {
            test::ListenerFixture listener(space.settings(), {.flags = kWantsDirection1});
            listener.askForData();
            killSendingABlock(space, step);
            // The next producer is the first to take the main lock the dead one held: it frees the dead
            // one's record, and with it whatever that one had made of its mapping.
            test::ProbeProcess next(space.environment());
            const std::string slot = openedSlot(next);
            EXPECT_TRUE(next.ask("data " + slot + " 64").starts_with("5 ")) << step;
            EXPECT_EQ(listener.companion().area().inUse(kMappingTable), 0) << step;
            for (const std::string& name : space.objectNames()) {
                EXPECT_EQ(name.find(" 2100000 "), std::string::npos) << step << ": " << name;
            }
            EXPECT_EQ(next.quit(), 0);
        }
        EXPECT_EQ(space.objectNames(), onlyTheGuard(space)) << step;
    }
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
