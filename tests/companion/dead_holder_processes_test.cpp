// A process killed while it holds the main lock: the next taker goes on and repairs what the dead holder
// left, and the dead process's records go as a reclaim would take them.
#include <gtest/gtest.h>

#include "companion.h"
#include "listener_fixture.h"
#include "probe_process.h"
#include "test_namespace.h"

namespace sonaux {
namespace {

using namespace layout;

constexpr uint16_t kWantsDirection1 = listenerRecord::kWantsDirection0 << 1;

TEST(SonauxDeadHolder, AProducerKilledHoldingTheMainLockBlocksNobody) {
    test::TestNamespace space;
    test::ListenerFixture listener(space.settings(), {.flags = kWantsDirection1});
    Companion& side = listener.companion();
    {
        HeldLock held(side.mainLock());
        side.area().setI32(area::kDemandCounters, 1);
    }
    test::ProbeProcess producer(space.environment());
    ASSERT_EQ(producer.ask("open 1").substr(0, 9), "5 slot:0 ");
    test::ProbeProcess doomed(space.environment());
    ASSERT_EQ(doomed.ask("open 1").substr(0, 9), "5 slot:1 ");
    const uint32_t doomedId = side.area().entry(kProcessTable, 2).u32(processRecord::kInstanceId);
    ASSERT_EQ(side.area().entry(kProcessTable, 2).i32(processRecord::kProcessId), doomed.pid());
    ASSERT_EQ(doomed.ask("hold-main-lock"), "held");

    producer.send("data 0 64");  // waits for the lock, or finds it free after the kill
    doomed.kill();
    EXPECT_EQ(producer.readLine().substr(0, 9), "5 slot:0 ");
    EXPECT_EQ(listener.takeBlocks().size(), 2u);  // the open and the data message

    // The dead process's records go as a reclaim takes them, whether or not the taker's repair saw it dead.
    {
        HeldLock held(side.mainLock());
        side.reclaimDeadEntries();
    }
    EXPECT_EQ(side.area().entry(kProcessTable, 2).i32(processRecord::kInstanceId), 0);
    EXPECT_EQ(side.area().entry(kStreamTable, 1).i32(streamRecord::kId), 0);
    EXPECT_EQ(side.area().inUse(kStreamTable), 1);
    EXPECT_FALSE(space.hasObject(side.names().livenessMarker(doomedId)));
    EXPECT_EQ(producer.ask("data 0 64").substr(0, 9), "5 slot:0 ");
    EXPECT_EQ(producer.quit(), 0);
}

TEST(SonauxDeadHolder, TheNextTakerRepairsWhatTheDeadHolderLeft) {
    test::TestNamespace space;
    Companion observer(space.settings());
    observer.attachProcess();
    ASSERT_TRUE(observer.registered());
    const ExchangeArea area = observer.area();
    test::ProbeProcess doomed(space.environment());
    ASSERT_EQ(doomed.ask("open 1").substr(0, 9), "5 slot:0 ");
    const uint32_t doomedId = area.entry(kProcessTable, 1).u32(processRecord::kInstanceId);
    ASSERT_EQ(doomed.ask("hold-main-lock"), "held");
    // As if the holder stopped between taking a slot and filling it in: a count the entries do not show.
    area.setInUse(kStreamTable, 2);
    doomed.kill();

    test::ProbeProcess next(space.environment());  // its registration is the next taker of the lock
    EXPECT_EQ(area.entry(kProcessTable, 1).i32(processRecord::kProcessId), next.pid());
    EXPECT_EQ(area.inUse(kProcessTable), 2);
    EXPECT_EQ(area.entry(kStreamTable, 0).i32(streamRecord::kId), 0);  // the dead process's stream
    EXPECT_EQ(area.inUse(kStreamTable), 0);
    EXPECT_FALSE(space.hasObject(observer.names().livenessMarker(doomedId)));
    EXPECT_EQ(next.ask("open 1").substr(0, 9), "5 slot:0 ");
    EXPECT_EQ(area.inUse(kStreamTable), 1);
    EXPECT_EQ(next.quit(), 0);
}

}  // namespace
}  // namespace sonaux
