/*
 * Drives a producer in a separate process with text commands and checks what arrives on the
 * listener side through shared memory. Each test creates its own TestNamespace and hands its
 * settings or environment to both sides, so that they meet on the same objects. In the tests with
 * a listener, data is asked for before the producer opens its stream. The producer's replies are
 * then compared with the blocks, counters and table entries that the test process reads directly.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>

#include "area_reader.h"
#include "listener_fixture.h"
#include "probe_process.h"
#include "test_namespace.h"
#include "wave_message.h"

namespace sonaux {
namespace {

using namespace layout;

constexpr uint16_t kWantsDirection1 = listenerRecord::kWantsDirection0 << 1;

// Leaves out the first 8 bytes of the expected message. The first test skips the same 8 bytes of
// each received header and compares the two links separately, because their values depend on where
// a block lies in the segment.
std::vector<unsigned char> copiedPart(uint32_t kind, uint32_t length) {
    const auto message = test::waveMessage(kind, false, length);
    return std::vector<unsigned char>(message.begin() + 8, message.end());
}

TEST(SonauxWaveProcesses, BlocksFromAProducerAreReadBackByteForByte) {
    test::TestNamespace space;
    // The two limits come back in the producer's replies: 300 is answered as first:10, while 7 is
    // answered unchanged as second:7.
    test::ListenerFixture listener(space.settings(),
                                   {.flags = kWantsDirection1, .firstLimit = 300, .secondLimit = 7});
    {
        // The inner scope releases the main lock before the producer process is started, so the
        // lock is not held while the producer works.
        HeldLock held(listener.companion().mainLock());  // the listener side asks for data
        listener.companion().area().setI32(area::kDemandCounters, 1);
    }
    test::ProbeProcess producer(space.environment());
    EXPECT_EQ(producer.ask("open 1"), "5 slot:0 flags:2 first:10 second:7 text:");
    // The listener is linked to the slot named in the producer's reply, slot 0, and after the
    // close the link reads kEmptySlot again.
    EXPECT_EQ(listener.linkedStream(1), 0);
    EXPECT_EQ(producer.ask("data 0 1000"), "5 slot:0 flags:0 first:10 second:7 text:");
    EXPECT_EQ(producer.ask("close 0"), "5 slot:0 flags:0 first:10 second:7 text:");
    EXPECT_EQ(listener.linkedStream(1), kEmptySlot);

    const ByteView segment = listener.segment();
    EXPECT_EQ(segment.i32(segment::kPendingBlocks), 3);
    // The sum is 1356: 104 bytes before the first block, then an 84 byte header for each of the
    // three messages and 1000 bytes of data for the middle one.
    EXPECT_EQ(segment.u32(segment::kUsed), 104u + 84 + (84 + 1000) + 84);
    const auto blocks = listener.takeBlocks();
    ASSERT_EQ(blocks.size(), 3u);
    // Each offset is the previous one plus 84 and that block's data: 104 + 84 = 188, then 188 + 84
    // + 1000 = 1272.
    const uint32_t offsets[3] = {104, 188, 1272};
    const uint32_t kinds[3] = {waveMessage::kOpen, 0, waveMessage::kClose};
    const uint32_t lengths[3] = {0, 1000, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(blocks[i].offset, offsets[i]);
        const ByteView header(const_cast<unsigned char*>(blocks[i].header.data()), 84);
        // The blocks form a list closed at offset 16: the last block's next link and the first
        // block's previous link both hold 16. For the data block the links are 1272 and 104.
        EXPECT_EQ(header.u32(blockHeader::kNext), i == 2 ? 16u : offsets[i + 1]);
        EXPECT_EQ(header.u32(blockHeader::kPrevious), i == 0 ? 16u : offsets[i - 1]);
        EXPECT_EQ(std::vector<unsigned char>(blocks[i].header.begin() + 8, blocks[i].header.end()),
                  copiedPart(kinds[i], lengths[i]));
        EXPECT_EQ(blocks[i].data, test::waveData(lengths[i]));
    }
    EXPECT_EQ(producer.quit(), 0);
}

TEST(SonauxWaveProcesses, AHandOverNobodyCouldRecordIsReleasedAtTheNextMessage) {
    for (const bool tableFull : {false, true}) {
        test::TestNamespace space;
        // Held by pointer so that the listener can be destroyed in the middle of the test, while
        // the namespace and the producer live on.
        auto listener = std::make_unique<test::ListenerFixture>(
            space.settings(), test::ListenerFixture::Options{.flags = kWantsDirection1});
        Companion& side = listener->companion();
        {
            HeldLock held(side.mainLock());
            side.area().setI32(area::kDemandCounters, 1);
        }
        test::ProbeProcess producer(space.environment());
        ASSERT_EQ(producer.ask("open 1").substr(0, 9), "5 slot:0 ");
        ASSERT_EQ(producer.ask("data 0 16").substr(0, 2), "5 ");
        // Taken while the listener still exists, since its id is part of the name looked up at the
        // end.
        const std::string segmentName = side.names().mapping(segment::kSize, listener->id());
        {
            HeldLock held(side.mainLock());
            // Runs only in the second round and occupies entries 0 to 3, so that freeSlot below
            // finds no entry in which to record the hand-over.
            for (int32_t i = 0; tableFull && i < 4; ++i) {
                const ByteView record = side.area().entry(kMappingTable, i);
                record.setI32(mappingRecord::kId, mappingRecord::kHandOverId);
                record.setU32(mappingRecord::kHolderId[0], listener->id());  // alive: a reclaim keeps it
                record.setU32(mappingRecord::kHolderView[0], 1);
                side.area().setInUse(kMappingTable, side.area().inUse(kMappingTable) + 1);
                side.area().setHighest(kMappingTable, i);
            }
            side.freeSlot(kListenerTable, listener->index());  // as a reclaim in another process would
            // Freeing the listener's slot adds one hand-over record when there is room, so the
            // count goes from 0 to 1. With the four entries taken it stays at 4.
            EXPECT_EQ(side.area().inUse(kMappingTable), tableFull ? 4 : 1);
        }
        ASSERT_EQ(producer.ask("data 0 16").substr(0, 2), "5 ");
        if (!tableFull) {
            EXPECT_EQ(side.area().inUse(kMappingTable), 0);  // the producer closed its side and freed it
        }
        listener.reset();  // the listener closes its segment: with the producer's view gone the name goes
        const auto names = space.objectNames();
        EXPECT_EQ(std::find(names.begin(), names.end(), segmentName), names.end()) << tableFull;
    }
}

TEST(SonauxWaveProcesses, AListenerStoppedWithSigstopCostsOnlyItself) {
    test::TestNamespace space;
    test::ListenerFixture live(space.settings(), {.flags = kWantsDirection1});
    live.askForData();
    // The stopped listener has the higher index: it is visited first.
    test::ProbeProcess stopped(space.environment(), true);
    ASSERT_EQ(stopped.ask("listen " + std::to_string(kWantsDirection1)), "1");
    // Entry 1 is the index that the stopped listener gave as its reply; the id is needed later to
    // open its segment by name.
    const uint32_t stoppedId =
        live.companion().area().entry(kListenerTable, 1).u32(listenerRecord::kInstanceId);
    test::ProbeProcess producer(space.environment());
    ASSERT_TRUE(producer.ask("open 1").starts_with("5 slot:0 "));
    // Sent after the open, so the open message is already in this listener's segment. SIGSTOP
    // cannot be caught, so from here on the process takes nothing out.
    ASSERT_TRUE(stopped.signal(SIGSTOP));

    // Its 8 MB segment is full after eight of these; the live listener gets every one.
    int refused = 0;
    // Each message needs 1000084 bytes. With the 104 bytes at the start and the 84 of the open
    // message, eight come to 8000860, which fits in 8388608; a ninth would need 9000944. Replies 0
    // to 7 therefore begin with 5, and the other twelve with 4.
    for (int i = 0; i < 20; ++i) {
        const std::string reply = producer.ask("data 0 1000000");
        EXPECT_TRUE(reply.starts_with(i < 8 ? "5 " : "4 ")) << i << ": " << reply;
        refused += reply.starts_with("4 ") ? 1 : 0;
        // Emptying the live segment in every round keeps it from filling up as the stopped one
        // does. The first round also returns the open message, hence two blocks, with the data
        // last.
        const auto blocks = live.takeBlocks();
        ASSERT_EQ(blocks.size(), i == 0 ? 2u : 1u) << i;
        EXPECT_TRUE(blocks.back().data == test::waveData(1000000)) << i;
    }
    {
        // The blocks dropped are counted in the stopped listener's segment alone.
        const test::ReadOnlyMapping segment(space.objectFolder(),
                                            live.companion().names().mapping(segment::kSize, stoppedId));
        ASSERT_TRUE(segment.valid());
        EXPECT_EQ(segment.bytes().i32(segment::kDroppedBlocks), refused);
        EXPECT_EQ(segment.bytes().i32(segment::kPendingBlocks), 9);  // the open message and eight
        EXPECT_EQ(live.segment().i32(segment::kDroppedBlocks), 0);
    }
    // The process must run again before it can answer the command that follows.
    ASSERT_TRUE(stopped.signal(SIGCONT));
    EXPECT_EQ(stopped.ask("pid"), std::to_string(stopped.pid()));
    EXPECT_EQ(producer.quit(), 0);
}

TEST(SonauxWaveProcesses, WithoutActivityDataReturnsAtOnce) {
    test::TestNamespace space;
    test::ProbeProcess producer(space.environment());
    EXPECT_EQ(producer.ask("open 0"), "5 slot:0 flags:2 first:2560 second:2560 text:");
    // With no listener in the namespace the data reply carries 0 for both values, where the first
    // test got 10 and 7. The open and close replies carry 2560 for both.
    EXPECT_EQ(producer.ask("data 0 64"), "5 slot:0 flags:0 first:0 second:0 text:");
    EXPECT_EQ(producer.ask("close 0"), "5 slot:0 flags:2 first:2560 second:2560 text:");
}

}  // namespace
}  // namespace sonaux
