// Any process of the user (or of the group) can write into the exchange area and the segments, or cut
// their files short. A producer process refuses what it cannot use, with result 4, and goes on; it never
// faults, frees or unmaps what it did not make for that record.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "companion.h"
#include "listener_fixture.h"
#include "probe_process.h"
#include "test_namespace.h"

namespace sonaux {
namespace {

using namespace layout;

constexpr uint16_t kWantsDirection1 = listenerRecord::kWantsDirection0 << 1;

// A producer process whose direction-1 stream (slot 0) has delivered a block to the listener, which this
// test process plays; data is asked for, so no data message returns early.
class SonauxDamagedArea : public ::testing::Test {
  protected:
    void SetUp() override {
        {
            HeldLock held(side().mainLock());
            area().setI32(area::kDemandCounters + 4, 1);
        }
        ASSERT_TRUE(producer.ask("open 1").starts_with("5 slot:0 "));
        ASSERT_TRUE(producer.ask("data 0 16").starts_with("5 "));
        ASSERT_EQ(listener.takeBlocks().size(), 2u);
    }
    Companion& side() { return listener.companion(); }
    ExchangeArea area() { return side().area(); }
    ByteView link() { return listenerLinkOf(area().entry(kListenerTable, listener.index()), 1); }
    // The producer still has its own area and locks, and its stream delivers again once linked afresh.
    void expectProducerGoesOn() {
        EXPECT_EQ(producer.ask("status").substr(0, 2), "5 ");
        const std::string opened = producer.ask("open 1");
        EXPECT_TRUE(opened.starts_with("5 slot:0 ")) << opened;
        EXPECT_TRUE(producer.ask("data 0 16").starts_with("5 "));
        EXPECT_EQ(listener.takeBlocks().size(), 2u);
    }

    test::TestNamespace space;
    test::ListenerFixture listener{space.settings(), {.flags = kWantsDirection1}};
    test::ProbeProcess producer{space.environment()};
};

TEST_F(SonauxDamagedArea, AStreamDirectionOutOfRangeIsRefused) {
    // Small values would make links of the listener's program name or of the next record.
    for (const int32_t direction : {0x40000000, 1670079, 2, 14, 15, -1, INT_MIN}) {
        std::vector<unsigned char> before;
        {
            HeldLock held(side().mainLock());
            area().entry(kStreamTable, 0).setI32(streamRecord::kDirection, direction);
            before.assign(area().data(), area().data() + area::kSize);
        }
        EXPECT_TRUE(producer.ask("data 0 16").starts_with("4 ")) << direction;
        EXPECT_EQ(std::memcmp(before.data(), area().data(), area::kSize), 0) << direction;
        EXPECT_TRUE(listener.takeBlocks().empty()) << direction;
        // Its close is refused as well, and the damaged record goes.
        EXPECT_TRUE(producer.ask("close 0").starts_with("4 ")) << direction;
        EXPECT_EQ(area().entry(kStreamTable, 0).i32(streamRecord::kId), 0) << direction;
        expectProducerGoesOn();
    }
}

TEST_F(SonauxDamagedArea, LinkTokensTheProducerDidNotHandOutAreRefused) {
    struct Tokens {
        uint32_t view;
        uint32_t handle;
    };
    // The producer hands out its first tokens for its area (handle 1, view 2), its main lock (3, 4), its
    // liveness marker (5) and its registry lock (6, 7); 0 stands for none.
    for (const Tokens tokens :
         {Tokens{2, 1}, Tokens{4, 3}, Tokens{7, 6}, Tokens{0, 1}, Tokens{2, 0}, Tokens{999, 998}}) {
        {
            HeldLock held(side().mainLock());
            link().setU32(listenerLink::kView, tokens.view);
            link().setU32(listenerLink::kHandle, tokens.handle);
        }
        EXPECT_TRUE(producer.ask("data 0 16").starts_with("4 ")) << tokens.view;
        EXPECT_EQ(listener.linkFlags(1), listenerLink::kSegmentFailed) << tokens.view;
        EXPECT_TRUE(producer.ask("data 0 16").starts_with("5 ")) << tokens.view;  // that link gets nothing
        EXPECT_TRUE(listener.takeBlocks().empty()) << tokens.view;
        EXPECT_TRUE(producer.ask("close 0").starts_with("5 ")) << tokens.view;
        expectProducerGoesOn();
    }
}

TEST_F(SonauxDamagedArea, AReleaseRequestForTokensTheProducerDidNotHandOutClosesNothing) {
    const uint32_t producerId = area().entry(kProcessTable, 1).u32(processRecord::kInstanceId);
    ASSERT_EQ(area().entry(kProcessTable, 1).i32(processRecord::kProcessId), producer.pid());
    // A hand-over record and a block-mapping record the producer never made, both naming its area.
    for (const int32_t id : {mappingRecord::kHandOverId, 4711}) {
        {
            HeldLock held(side().mainLock());
            const ByteView record = area().entry(kMappingTable, 0);
            record.setI32(mappingRecord::kId, id);
            record.setI32(mappingRecord::kReleaseRequest, 1);
            record.setU32(mappingRecord::kHolderId[0], producerId);
            record.setU32(mappingRecord::kHolderView[0], 2);
            record.setU32(mappingRecord::kHolderHandle[0], 1);
            area().setInUse(kMappingTable, 1);
            area().setHighest(kMappingTable, 0);
        }
        EXPECT_TRUE(producer.ask("data 0 16").starts_with("5 ")) << id;
        EXPECT_EQ(area().inUse(kMappingTable), 0) << id;  // the request is done with
        EXPECT_TRUE(producer.ask("data 0 16").starts_with("5 ")) << id;
        EXPECT_EQ(listener.takeBlocks().size(), 2u) << id;
    }
    EXPECT_TRUE(producer.ask("close 0").starts_with("5 "));
    EXPECT_EQ(listener.takeBlocks().size(), 1u);
    expectProducerGoesOn();
}

TEST_F(SonauxDamagedArea, CountersStayWithinTheirRange) {
    // Counts at the bottom of their type never go below 0 when decremented.
    {
        HeldLock held(side().mainLock());
        area().setI32(area::kLinkCount, INT_MIN);
        area().setInUse(kStreamTable, INT_MIN);
    }
    EXPECT_TRUE(producer.ask("close 0").starts_with("5 "));
    EXPECT_EQ(area().i32(area::kLinkCount), 0);
    EXPECT_EQ(area().inUse(kStreamTable), 0);

    // An in-use count outside its table is damaged: no slot is taken by it.
    for (const int32_t count : {INT_MAX, 257, -1}) {
        area().setInUse(kStreamTable, count);
        EXPECT_TRUE(producer.ask("open 1").starts_with("4 slot:1234567 ")) << count;
        EXPECT_EQ(area().inUse(kStreamTable), count);
    }
    area().setInUse(kStreamTable, 0);

    // Counts at the top of their type stay there when incremented.
    area().setI32(area::kLinkCount, INT_MAX);
    ASSERT_TRUE(producer.ask("open 1").starts_with("5 slot:0 "));
    EXPECT_EQ(area().i32(area::kLinkCount), INT_MAX);
    const ByteView segment = listener.segment();
    {
        HeldLock held(side().mainLock());
        segment.setI32(segment::kPendingBlocks, INT_MAX);
    }
    EXPECT_TRUE(producer.ask("data 0 16").starts_with("5 "));
    EXPECT_EQ(segment.i32(segment::kPendingBlocks), INT_MAX);
    {
        HeldLock held(side().mainLock());
        segment.setU32(segment::kUsed, segment::kSize - 8);
        segment.setI32(segment::kDroppedBlocks, INT_MAX);
    }
    EXPECT_TRUE(producer.ask("data 0 16").starts_with("4 "));
    EXPECT_EQ(segment.i32(segment::kDroppedBlocks), INT_MAX);
}

// The file of a named object cut short by another process.
void truncateObject(const test::TestNamespace& space, const std::string& name, off_t size) {
    const int fd = ::open((space.objectFolder() + "/" + name).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

const std::string kShrunkText = "text:\\n32: Err.1-14 f. MapViewOfFile";

TEST_F(SonauxDamagedArea, AShrunkSegmentFailsItsLinkWithoutASignal) {
    truncateObject(space, side().names().mapping(segment::kSize, listener.id()), 4096);
    const std::string reply = producer.ask("data 0 4096");
    EXPECT_TRUE(reply.starts_with("4 ")) << reply;
    EXPECT_NE(reply.find(kShrunkText), std::string::npos) << reply;
    EXPECT_EQ(listener.linkFlags(1), listenerLink::kSegmentFailed);
    EXPECT_TRUE(producer.ask("data 0 4096").starts_with("5 slot:0 "));
    EXPECT_EQ(producer.ask("status").substr(0, 2), "5 ");
    EXPECT_EQ(producer.quit(), 0);
}

TEST(SonauxShrunkObjects, AShrunkAreaOrMainLockRefusesEveryCallWithoutASignal) {
    for (const bool area : {true, false}) {
        test::TestNamespace space;
        test::ProbeProcess producer(space.environment());
        ASSERT_TRUE(producer.ask("open 1").starts_with("5 slot:0 "));
        const ObjectNames names(space.suffix());
        truncateObject(space, area ? names.mapping(area::kSize, 0) : names.mainLock(), area ? 4096 : 0);

        for (const char* command : {"open 1", "close 0", "status"}) {
            const std::string reply = producer.ask(command);
            EXPECT_TRUE(reply.starts_with("4 ")) << area << " " << command << ": " << reply;
            EXPECT_NE(reply.find(kShrunkText), std::string::npos) << area << " " << command << ": " << reply;
        }
        // A process that comes later refuses the short object when it attaches.
        test::ProbeProcess later(space.environment());
        EXPECT_EQ(later.ask("status"), "4 -1414812757 -1414812757 text:\\n32: ErrInit") << area;
        EXPECT_EQ(producer.quit(), 0) << area;  // and unloading faults neither
        EXPECT_EQ(later.quit(), 0) << area;
    }
}

}  // namespace
}  // namespace sonaux
