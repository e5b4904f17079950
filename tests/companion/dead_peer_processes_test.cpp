// Producers and listeners killed with -9 leave their records, links and blocks behind. None of it stops
// or spoils delivery between the processes that live on.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "area_reader.h"
#include "companion.h"
#include "listener_fixture.h"
#include "probe_process.h"
#include "test_namespace.h"
#include "wave_message.h"

namespace sonaux {
namespace {

using namespace layout;

constexpr uint16_t kWantsDirection1 = listenerRecord::kWantsDirection0 << 1;

TEST(SonauxDeadPeers, AListenerKilledWhileAnotherDrainsStopsNobody) {
    test::TestNamespace space;
    test::ListenerFixture live(space.settings(), {.flags = kWantsDirection1});
    live.askForData();
    // The killed listener has the higher index: it is visited first.
    test::ProbeProcess doomed(space.environment(), true);
    ASSERT_EQ(doomed.ask("listen " + std::to_string(kWantsDirection1)), "1");
    const uint32_t doomedId =
        live.companion().area().entry(kListenerTable, 1).u32(listenerRecord::kInstanceId);
    test::ProbeProcess producer(space.environment());
    ASSERT_TRUE(producer.ask("open 1").starts_with("5 slot:0 "));
    ASSERT_TRUE(producer.ask("data 0 1000000").starts_with("5 "));
    doomed.kill();

    // Its 8 MB segment fills after a few of these; every one still reaches the live listener.
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(producer.ask("data 0 1000000").starts_with("5 ")) << i;
        const auto blocks = live.takeBlocks();
        ASSERT_EQ(blocks.size(), i == 0 ? 3u : 1u) << i;
        EXPECT_EQ(blocks.back().data, test::waveData(1000000)) << i;
    }
    EXPECT_EQ(live.companion().area().entry(kListenerTable, 1).i32(listenerRecord::kInstanceId), 0);
    EXPECT_FALSE(space.hasObject(live.companion().names().mapping(segment::kSize, doomedId)));
    EXPECT_EQ(producer.quit(), 0);
}

TEST(SonauxDeadPeers, BlockMappingsAListenerLeftUnreadAreLetGo) {
    test::TestNamespace space;
    test::ListenerFixture live(space.settings(), {.flags = kWantsDirection1});
    live.askForData();
    test::ProbeProcess doomed(space.environment(), true);
    ASSERT_EQ(doomed.ask("listen " + std::to_string(kWantsDirection1)), "1");
    test::ProbeProcess producer(space.environment());
    ASSERT_TRUE(producer.ask("open 1").starts_with("5 slot:0 "));
    live.takeBlocks();
    constexpr uint32_t kLarge = 2096068;  // each block in a block mapping of its own
    const std::string data = "data 0 " + std::to_string(kLarge);
    // The doomed listener never reads: after three messages it holds three of the four records.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(producer.ask(data).starts_with("5 ")) << i;
        ASSERT_EQ(live.takeBlocks().size(), 1u) << i;
    }
    doomed.kill();
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(producer.ask(data).starts_with("5 ")) << i;
        const auto blocks = live.takeBlocks();
        ASSERT_EQ(blocks.size(), 1u) << i;
        EXPECT_EQ(blocks[0].data, test::waveData(kLarge)) << i;
    }
    EXPECT_EQ(producer.quit(), 0);
}

TEST(SonauxDeadPeers, TheSegmentOfAListenerThatDiedGoesWithItsRecord) {
    test::TestNamespace space;
    Companion reclaimer(space.settings());
    reclaimer.attachProcess();
    ASSERT_TRUE(reclaimer.registered());
    test::ProbeProcess doomed(space.environment(), true);
    ASSERT_EQ(doomed.ask("listen " + std::to_string(kWantsDirection1)), "0");
    const uint32_t doomedId = reclaimer.area().entry(kListenerTable, 0).u32(listenerRecord::kInstanceId);
    const std::string segmentName = reclaimer.names().mapping(segment::kSize, doomedId);
    ASSERT_TRUE(space.hasObject(segmentName));
    doomed.kill();  // no producer ever opened its segment
    {
        HeldLock held(reclaimer.mainLock());
        reclaimer.reclaimDeadEntries();  // as a full table would
    }
    EXPECT_EQ(reclaimer.area().entry(kListenerTable, 0).i32(listenerRecord::kInstanceId), 0);
    EXPECT_FALSE(space.hasObject(segmentName));
}

TEST(SonauxDeadPeers, AProducerStartedAgainReachesItsListener) {
    test::TestNamespace space;
    test::ListenerFixture listener(space.settings(), {.flags = kWantsDirection1});
    listener.askForData();
    {
        test::ProbeProcess first(space.environment());
        ASSERT_TRUE(first.ask("open 1").starts_with("5 slot:0 "));
        ASSERT_TRUE(first.ask("data 0 100").starts_with("5 "));
        ASSERT_EQ(listener.takeBlocks().size(), 2u);
        first.kill();
    }
    test::ProbeProcess again(space.environment());
    ASSERT_TRUE(again.ask("open 1").starts_with("5 slot:1 "));
    EXPECT_EQ(listener.linkedStream(1), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(again.ask("data 1 100").starts_with("5 ")) << i;
    }
    const auto blocks = listener.takeBlocks();
    ASSERT_EQ(blocks.size(), 4u);  // the open message and the data
    EXPECT_EQ(blocks.back().data, test::waveData(100));
    // The dead stream and its process have gone.
    EXPECT_EQ(listener.companion().area().entry(kStreamTable, 0).i32(streamRecord::kId), 0);
    EXPECT_EQ(again.quit(), 0);
}

TEST(SonauxDeadPeers, AProducerKilledWhileCopyingLeavesNoTornBlock) {
    test::TestNamespace space;
    test::ListenerFixture listener(space.settings(), {.flags = kWantsDirection1});
    listener.askForData();
    Companion& side = listener.companion();
    const ByteView segment = listener.segment();
    constexpr uint32_t kLength = 1300000;  // copied into the segment, six to a segment
    constexpr uint32_t kNeed = kLength + blockHeader::kSize;
    const std::vector<unsigned char> expected[2] = {test::numberedData(0, kLength),
                                                    test::numberedData(1, kLength)};
    int cutShort = 0;
    for (int round = 0; round < 40; ++round) {
        {
            HeldLock held(side.mainLock());
            listener.discardBlocks();
            segment.fill(segment::kHeaderEnd, segment.size() - segment::kHeaderEnd, 0);
        }
        test::ProbeProcess producer(space.environment());
        const std::string opened = producer.ask("open 1");
        ASSERT_TRUE(opened.starts_with("5 slot:")) << round;
        const std::string slot = opened.substr(7, opened.find(' ', 7) - 7);
        ASSERT_EQ(producer.ask("flood " + slot + " " + std::to_string(kLength)), "flooding");
        // Killed as soon as a chosen number of blocks is in the list: in the middle of the next copy.
        const uint32_t blocksBefore = static_cast<uint32_t>(round % 5);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (segment.atomicLoad(segment::kUsed) <
                   segment::kHeaderEnd + blockHeader::kSize + blocksBefore * kNeed &&
               std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::yield();
        }
        producer.kill();

        const auto blocks = listener.takeBlocks();  // after the repair of a lock its holder left
        ASSERT_FALSE(blocks.empty()) << round;
        EXPECT_EQ(ByteView(const_cast<unsigned char*>(blocks[0].header.data()), blockHeader::kSize)
                          .u32(blockHeader::kFlags) &
                      waveMessage::kKindMask,
                  waveMessage::kOpen);
        for (std::size_t i = 1; i < blocks.size(); ++i) {
            const ByteView header(const_cast<unsigned char*>(blocks[i].header.data()), blockHeader::kSize);
            const uint32_t number = header.u32(test::kMessageNumber);
            ASSERT_EQ(header.u32(blockHeader::kDataLength), kLength) << round << " block " << i;
            ASSERT_TRUE(blocks[i].data == expected[number % 2])
                << round << " block " << i << " of " << blocks.size() << ", message " << number;
        }
        cutShort += blocks.size() < 7 ? 1 : 0;
        HeldLock held(side.mainLock());
        side.reclaimDeadEntries();  // as a full table would
    }
    EXPECT_GT(cutShort, 0);  // some kills came before the segment was full
}

TEST(SonauxDeadPeers, AStaleLivenessMarkerDoesNotStopARegistration) {
    test::TestNamespace space;
    auto doomed = std::make_unique<test::ProbeProcess>(space.environment());
    auto last = std::make_unique<test::ProbeProcess>(space.environment());
    const ObjectNames names(space.suffix());
    uint32_t doomedId = 0;
    {
        const test::ReadOnlyMapping mapping(space.objectFolder(), names.mapping(area::kSize, 0));
        ASSERT_TRUE(mapping.valid());
        ASSERT_EQ(mapping.area().entry(kProcessTable, 0).i32(processRecord::kProcessId), doomed->pid());
        doomedId = mapping.area().entry(kProcessTable, 0).u32(processRecord::kInstanceId);
    }
    ASSERT_EQ(doomedId & 0xFFFFF, 1u);  // the first id of its area
    doomed->kill();
    EXPECT_EQ(last->quit(), 0);  // the last holder: the area goes, and the killed process's marker with it
    ASSERT_FALSE(space.hasObject(names.mapping(area::kSize, 0)));
    ASSERT_FALSE(space.hasObject(names.livenessMarker(doomedId)));
    // A marker nobody holds, as a process leaves that dies where nobody comes after it to clear up.
    {
        Companion planter(space.settings());
        ASSERT_EQ(planter.ensureFolder(), 0);
        int fd = -1;
        ASSERT_EQ(planter.folder().createExclusive(names.livenessMarker(doomedId), fd), 0);
        ::close(fd);
    }

    // A fresh area gives the next process the same id again.
    test::fakeTickValue = (doomedId >> 16) & 0x7FF0;
    Companion next(space.settings(), &test::fakeTick);
    next.attachProcess();
    EXPECT_TRUE(next.registered()) << next.errorRecord().value;
    EXPECT_EQ(next.context().instanceId, doomedId);
    EXPECT_TRUE(next.isInstanceAlive(doomedId));
}

TEST(SonauxDeadPeers, MarkersOfProcessesThatEndWithoutUnloadingDoNotPileUp) {
    test::TestNamespace space;
    const ObjectNames names(space.suffix());
    const auto markers = [&] {
        std::size_t count = 0;
        for (const std::string& name : space.objectNames()) {
            count += name.starts_with(ObjectNames::kMarkerBase) ? 1 : 0;
        }
        return count;
    };
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<test::ProbeProcess>> probes;
        for (int i = 0; i < 6; ++i) {
            probes.push_back(std::make_unique<test::ProbeProcess>(space.environment()));
            ASSERT_TRUE(probes.back()->ask("status").starts_with("5 ")) << round;
        }
        ASSERT_EQ(markers(), 6u);
        // A third of them end without unloading the library; in the first round the last one does.
        for (int i = 0; i < 6; ++i) {
            if ((i + round) % 3 == 2) {
                EXPECT_EQ(probes[i]->ask("exit-now"), "exiting");
                probes[i]->kill();  // reaps it
            } else {
                EXPECT_EQ(probes[i]->quit(), 0);
            }
        }
        // The next process to lay the area out afresh finds only its own marker.
        test::ProbeProcess next(space.environment());
        EXPECT_TRUE(next.ask("status").starts_with("5 1 ")) << round;
        EXPECT_EQ(markers(), 1u) << round;
        EXPECT_EQ(next.quit(), 0);
    }
    EXPECT_EQ(space.objectNames(), std::vector<std::string>{names.guard()});
}

}  // namespace
}  // namespace sonaux
