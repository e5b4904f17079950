/*
 * Exercises the slot tables of the exchange area inside one process: allocating, freeing, linking
 * listeners to streams, and reclaiming what dead instances left. The tests write table entries by
 * hand, call the Companion method under test, then read the raw records, counts and highest
 * indexes back. In the fixture tests the main lock is held from before the entries are written
 * until the last check. An entry whose first field, the id, is 0 is free, and an instance without
 * a liveness marker is dead. The last test works without the fixture and checks which
 * recent-loader record is replaced.
 */
#include <gtest/gtest.h>

#include "area_writer.h"
#include "companion.h"
#include "test_namespace.h"

namespace sonaux {
namespace {

using namespace layout;

// Members are built in declaration order, so the namespace exists before the companion that takes
// its settings, and it outlives the companion on destruction. The area can be used only after
// SetUp has registered the companion.
class SonauxSlotTables : public ::testing::Test {
  protected:
    void SetUp() override {
        // The fake tick is global and keeps its value between tests, so it is reset before
        // registration can read it.
        test::fakeTickValue = 0;
        companion.attachProcess();
        ASSERT_TRUE(companion.registered());
        area = companion.area();
    }
    ByteView listener(int32_t index, uint16_t flags, uint32_t id) {
        const ByteView record = test::putEntry(companion, kListenerTable, index, id);
        record.setU16(listenerRecord::kFlags, flags);
        for (int d = 0; d < 2; ++d) {
            // 0 is a valid stream index, so an unlinked direction must hold kEmptySlot; a zeroed
            // link would name stream 0.
            record.setI32(listenerRecord::kLinks + d * listenerRecord::kLinkSize, kEmptySlot);
        }
        return record;
    }
    int32_t linked(int32_t listenerIndex, int direction) {
        return area.entry(kListenerTable, listenerIndex)
            .i32(listenerRecord::kLinks + direction * listenerRecord::kLinkSize);
    }

    test::TestNamespace space;
    Companion companion{space.settings(), &test::fakeTick};
    ExchangeArea area;
};

TEST_F(SonauxSlotTables, AllocTakesTheLowestFreeEntryZeroFilled) {
    HeldLock held(companion.mainLock());
    test::putEntry(companion, kStreamTable, 0, 9);
    test::putEntry(companion, kStreamTable, 2, 9);
    area.entry(kStreamTable, 1).fill(4, 60, 0xEE);  // free (id 0) but not clean
    EXPECT_EQ(companion.allocSlot(kStreamTable), 1);
    for (std::size_t i = 0; i < 64; ++i) {
        EXPECT_EQ(area.entry(kStreamTable, 1).data()[i], 0);
    }
    // Allocation returns the entry with id 0, so it still looks free until the caller writes an
    // id. Without this line the next call would not move on to entry 3.
    area.entry(kStreamTable, 1).setI32(0, 5);
    EXPECT_EQ(companion.allocSlot(kStreamTable), 3);
    EXPECT_EQ(area.highest(kStreamTable), 3);
    // Two entries written by the helper plus two allocated.
    EXPECT_EQ(area.inUse(kStreamTable), 4);

    // A highest index out of range counts as none, and the next allocation sets it right.
    area.setHighest(kMappingTable, 77);
    EXPECT_EQ(area.highest(kMappingTable), -1);
    EXPECT_EQ(companion.allocSlot(kMappingTable), 0);
    EXPECT_EQ(area.descriptor(kMappingTable).i32(descriptor::kHighest), 0);
}

TEST_F(SonauxSlotTables, FreeingAProcessFreesItsStreamsAndRelinksListeners) {
    HeldLock held(companion.mainLock());
    const int32_t own = companion.context().ownSlot;
    test::putEntry(companion, kProcessTable, 5, companion.context().instanceId);
    test::putStream(companion, 0, 5, 1, 100);
    test::putStream(companion, 1, own, 1, 200);
    // The direction flags are neighbouring bits, so shifting the flag for direction 0 by one asks
    // for direction 1, the direction of both streams.
    listener(0, listenerRecord::kWantsDirection0 << 1, companion.context().instanceId);
    companion.linkListener(0);
    EXPECT_EQ(linked(0, 1), 0);  // the earliest-opened stream
    EXPECT_EQ(area.i32(area::kLinkCount), 1);

    // Process 5 owns stream 0, so that stream is freed with it and the listener moves to stream 1,
    // opened at 200. One link is removed and one added, which leaves the link count at 1.
    companion.freeSlot(kProcessTable, 5);
    EXPECT_EQ(area.entry(kStreamTable, 0).i32(streamRecord::kId), 0);
    // Freeing clears the id but leaves the flags readable, with the closed bit set.
    EXPECT_EQ(area.entry(kStreamTable, 0).i32(streamRecord::kFlags) & streamRecord::kClosed, 1);
    EXPECT_EQ(linked(0, 1), 1);
    EXPECT_EQ(area.i32(area::kLinkCount), 1);
    EXPECT_EQ(area.inUse(kStreamTable), 1);

    companion.freeSlot(kProcessTable, 5);  // freeing a free entry changes nothing
    // Only the companion's own entry remains; a second decrement would have made this 0.
    EXPECT_EQ(area.inUse(kProcessTable), 1);
}

TEST_F(SonauxSlotTables, FreeingAListenerTakesItsLinksAndContributionsBack) {
    HeldLock held(companion.mainLock());
    test::putStream(companion, 0, companion.context().ownSlot, 0, 100);
    const ByteView record = listener(3, listenerRecord::kWantsDirection0, companion.context().instanceId);
    for (int k = 0; k < 4; ++k) {
        // The listener's contributions are 1 to 4 and each shared counter starts at 10, so freeing
        // it must leave 9, 8, 7 and 6.
        record.setI32(listenerRecord::kContributions + 4 * k, k + 1);
        area.setI32(area::kDemandCounters + 4 * k, 10);
    }
    companion.linkListener(3);
    EXPECT_EQ(linked(3, 0), 0);
    companion.freeSlot(kListenerTable, 3);
    EXPECT_EQ(area.i32(area::kLinkCount), 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(area.i32(area::kDemandCounters + 4 * k), 10 - (k + 1));
    }
    EXPECT_EQ(area.inUse(kListenerTable), 0);
}

TEST_F(SonauxSlotTables, ReclaimFreesOnlyWhatDeadProcessesHold) {
    HeldLock held(companion.mainLock());
    const uint32_t alive = companion.context().instanceId;
    const uint32_t dead = 0x00012345;  // no marker exists for it
    EXPECT_TRUE(companion.isInstanceAlive(alive));
    EXPECT_FALSE(companion.isInstanceAlive(dead));
    test::putEntry(companion, kProcessTable, 1, dead);
    test::putEntry(companion, kListenerTable, 0, dead);
    // The stream names its owner by process slot, not by instance id, so it must go when process
    // entry 1 is found dead.
    test::putStream(companion, 4, 1, 0, 0);
    const ByteView bothDead = test::putEntry(companion, kMappingTable, 0, 21);
    bothDead.setU32(mappingRecord::kHolderId[0], dead);
    bothDead.setU32(mappingRecord::kHolderView[0], 8);
    bothDead.setU32(mappingRecord::kHolderId[1], dead);
    bothDead.setU32(mappingRecord::kHolderView[1], 9);
    // Blocks whose listener died unread: another live producer is asked to let go of its side, this
    // process lets go of its own.
    Companion otherProducer(space.settings(), &test::fakeTick);
    otherProducer.attachProcess();
    // In a mapping record, holder 0 is the producer and holder 1 the listener.
    const ByteView producerAlive = test::putEntry(companion, kMappingTable, 1, 22);
    producerAlive.setU32(mappingRecord::kHolderId[0], otherProducer.context().instanceId);
    producerAlive.setU32(mappingRecord::kHolderView[0], 8);
    producerAlive.setU32(mappingRecord::kHolderHandle[0], 7);
    producerAlive.setU32(mappingRecord::kHolderId[1], dead);
    producerAlive.setU32(mappingRecord::kHolderView[1], 9);
    const ByteView ownUnread = test::putEntry(companion, kMappingTable, 2, 23);
    ownUnread.setU32(mappingRecord::kHolderId[0], alive);
    ownUnread.setU32(mappingRecord::kHolderView[0], 8);
    ownUnread.setU32(mappingRecord::kHolderId[1], dead);
    // A block whose producer died waits for its live listener: only the dead producer's view goes.
    const ByteView waiting = test::putEntry(companion, kMappingTable, 3, 24);
    waiting.setU32(mappingRecord::kHolderId[0], dead);
    waiting.setU32(mappingRecord::kHolderView[0], 8);
    waiting.setU32(mappingRecord::kHolderId[1], alive);

    companion.reclaimDeadEntries();
    EXPECT_EQ(area.entry(kProcessTable, 1).i32(0), 0);
    EXPECT_NE(area.entry(kProcessTable, companion.context().ownSlot).i32(0), 0);
    EXPECT_EQ(area.entry(kListenerTable, 0).i32(0), 0);
    EXPECT_EQ(area.entry(kStreamTable, 4).i32(0), 0);
    EXPECT_EQ(bothDead.i32(0), 0);
    EXPECT_EQ(producerAlive.i32(0), 22);
    // View and handle values belong to the other producer's process, so they must stay until that
    // process releases them itself. Reclaiming clears only the dead listener's view and sets the
    // release request.
    EXPECT_EQ(producerAlive.u32(mappingRecord::kHolderView[0]), 8u);
    EXPECT_EQ(producerAlive.u32(mappingRecord::kHolderHandle[0]), 7u);
    EXPECT_EQ(producerAlive.u32(mappingRecord::kHolderView[1]), 0u);
    EXPECT_EQ(producerAlive.i32(mappingRecord::kReleaseRequest), 1);
    EXPECT_EQ(ownUnread.i32(0), 0);
    EXPECT_EQ(waiting.i32(0), 24);
    EXPECT_EQ(waiting.u32(mappingRecord::kHolderView[0]), 0u);
    // Once its listener has read it, the record goes.
    waiting.setI32(mappingRecord::kReleaseRequest, 1);
    // With the producer dead and the release request set, nobody needs the record any longer, so
    // this second pass frees it.
    companion.reclaimDeadEntries();
    EXPECT_EQ(waiting.i32(0), 0);
}

TEST_F(SonauxSlotTables, EntriesWrittenWithoutBeingCountedDoNotKeepTheTableFull) {
    // Another process of the user wrote every record of the block mappings without counting them: two name
    // a listener that has died, two a live one.
    HeldLock held(companion.mainLock());
    const uint32_t alive = companion.context().instanceId;
    const uint32_t dead = 0x00012345;
    for (int32_t index = 0; index < 4; ++index) {
        const ByteView record = area.entry(kMappingTable, index);
        record.setI32(mappingRecord::kId, 31 + index);
        record.setU32(mappingRecord::kHolderId[1], index % 2 == 0 ? dead : alive);
    }
    // The highest index is set although the count is not, so the table claims 0 entries in use
    // while records 0 to 3 all have an id.
    area.setHighest(kMappingTable, 3);
    ASSERT_EQ(area.inUse(kMappingTable), 0);

    // No entry has id 0, so a slot can come only from reclaiming. The stale count must also be put
    // right: 4 records less the 2 dead ones plus the new one gives 3.
    const int32_t taken = companion.allocSlot(kMappingTable);
    EXPECT_TRUE(taken == 0 || taken == 2) << taken;  // one of the dead listener's
    EXPECT_EQ(area.entry(kMappingTable, 1).i32(mappingRecord::kId), 32);
    EXPECT_EQ(area.entry(kMappingTable, 3).i32(mappingRecord::kId), 34);
    EXPECT_EQ(area.inUse(kMappingTable), 3);  // the two live records and the one taken
}

TEST(SonauxRecentLoaders, UnwrittenFirstThenTheOldest) {
    test::TestNamespace space;
    Companion keeper(space.settings(), &test::fakeTick);
    std::vector<std::unique_ptr<Companion>> loaders;
    // The first four loaders fill records 0 to 3 in order. At tick 900 the record of 300 is 600
    // old, but that of 0xFFFFFF00 is 1156 old across the wrap, so record 2 is replaced; a plain
    // comparison would have chosen 300.
    for (uint32_t tick : {500u, 300u, 0xFFFFFF00u, 400u, 900u}) {
        test::fakeTickValue = tick;
        loaders.push_back(std::make_unique<Companion>(space.settings(), &test::fakeTick));
        loaders.back()->libraryLoad();
        ASSERT_TRUE(loaders.back()->registered());
    }
    // 0xFFFFFF00 is older than 300 by the wrapping comparison, so the fifth loader replaced it.
    const ExchangeArea area = loaders.front()->area();
    const uint32_t expected[4] = {500u, 300u, 900u, 400u};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(area.recentLoader(i).u32(recentLoader::kTick), expected[i]) << i;
    }
}

}  // namespace
}  // namespace sonaux
