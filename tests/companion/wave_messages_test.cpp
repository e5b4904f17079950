#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "listener_fixture.h"
#include "platform/fault_points.h"
#include "test_namespace.h"
#include "wave_message.h"

namespace sonaux {
namespace {

using namespace layout;

constexpr uint16_t kWants0 = listenerRecord::kWantsDirection0;
constexpr uint16_t kWants1 = listenerRecord::kWantsDirection0 << 1;

class SonauxWaveMessages : public ::testing::Test {
  protected:
    void SetUp() override {
        test::fakeTickValue = 1000;
        producer.attachProcess();
        ASSERT_TRUE(producer.registered());
    }
    std::unique_ptr<test::ListenerFixture> listen(test::ListenerFixture::Options options) {
        auto listener = std::make_unique<test::ListenerFixture>(space.settings(), options);
        HeldLock held(producer.mainLock());
        producer.area().setI32(area::kDemandCounters + 4, 1);  // activity for every test
        return listener;
    }
    int32_t send(uint32_t kind, int32_t& slot, uint32_t length, bool direction0 = false,
                 uint32_t rate = 44100, uint16_t align = 4) {
        const auto message = test::waveMessage(kind, direction0, length, rate, align);
        const auto data = test::waveData(length);
        std::memset(status, 0, sizeof status);
        ByteView(result, sizeof result).setI32(streamResult::kStreamSlot, slot);
        const int32_t outcome =
            producer.mapMessage(status, result, message.data(), length ? data.data() : nullptr);
        slot = ByteView(result, sizeof result).i32(streamResult::kStreamSlot);
        return outcome;
    }
    int32_t open(int32_t& slot, bool direction0 = false) {
        return send(waveMessage::kOpen, slot, 0, direction0);
    }
    std::string text() const { return reinterpret_cast<const char*>(status + statusRecord::kText); }

    test::TestNamespace space;
    Companion producer{space.settings(), &test::fakeTick};
    unsigned char status[218] = {};
    unsigned char result[12] = {};
};

TEST_F(SonauxWaveMessages, LargeDataGoesToABlockMappingOfItsOwn) {
    auto listener = listen({.flags = kWants1});
    int32_t slot = 0;
    ASSERT_EQ(open(slot), 5);
    listener->takeBlocks();
    ASSERT_EQ(send(0, slot, 2096067), 5);
    EXPECT_EQ(listener->segment().u32(segment::kUsed), 104u + 2096067 + 84);
    ASSERT_EQ(send(0, slot, 2096068), 5);
    EXPECT_EQ(listener->segment().u32(segment::kUsed), 104u + 2096067 + 84 + 92);
    const ExchangeArea area = producer.area();
    const ByteView record = area.entry(kMappingTable, 0);
    EXPECT_EQ(record.u32(mappingRecord::kSize), 2096068u);
    EXPECT_EQ(record.u32(mappingRecord::kHolderId[0]), producer.context().instanceId);
    EXPECT_EQ(record.u32(mappingRecord::kHolderId[1]), listener->id());
    const int32_t mappingId = record.i32(mappingRecord::kId);

    const auto blocks = listener->takeBlocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].data, test::waveData(2096067));
    const ByteView stub(const_cast<unsigned char*>(blocks[1].header.data()), 84);
    EXPECT_EQ(stub.u32(blockHeader::kFlags) & 0x4F, 0x40u);
    EXPECT_EQ(stub.u32(blockHeader::kDataLength), 8u);
    const ByteView reference(listener->segment().at(blocks[1].offset + 84), 8);
    EXPECT_EQ(reference.i32(0), mappingId);
    EXPECT_EQ(reference.u32(4), 2096068u);
    EXPECT_EQ(blocks[1].data, test::waveData(2096068));

    // The release asked for by the listener side is done at the producer's next message, and the block
    // mapping's name goes with its record.
    const std::string name = producer.names().mapping(2096068, static_cast<uint32_t>(mappingId));
    ASSERT_EQ(send(0, slot, 4), 5);
    EXPECT_EQ(area.inUse(kMappingTable), 0);
    const auto names = space.objectNames();
    EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end());
}

// Another process of the user cuts a large block's file short once its producer has written it.
std::string folderToCut;
uint64_t cutTo = 0;
void cutStagedBlocks(const char* step) {
    if (std::string_view(step) != "block staging filled") {
        return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folderToCut)) {
        if (entry.path().filename().string().find(" new ") != std::string::npos &&
            std::filesystem::file_size(entry.path()) > cutTo) {
            std::filesystem::resize_file(entry.path(), cutTo);
        }
    }
}

struct CutCase {
    const char* name;
    uint32_t length;
    uint64_t cutTo;
};

void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.name;
}

class SonauxCutShortBlocks : public SonauxWaveMessages, public ::testing::WithParamInterface<CutCase> {};

TEST_P(SonauxCutShortBlocks, ALargeBlockWhoseFileWasCutShortIsDropped) {
    auto listener = listen({.flags = kWants1});
    int32_t slot = 0;
    ASSERT_EQ(open(slot), 5);
    listener->takeBlocks();
    folderToCut = space.objectFolder();
    cutTo = GetParam().cutTo;
    faultPoints::setHook(&cutStagedBlocks);
    const int32_t outcome = send(0, slot, GetParam().length);
    faultPoints::setHook(nullptr);
    EXPECT_EQ(outcome, 4);
    EXPECT_NE(text().find("CreateFileMapping"), std::string::npos) << text();
    EXPECT_EQ(listener->segment().i32(segment::kDroppedBlocks), 1);
    // A block that reached the segment would be read through a view past the file's end.
    EXPECT_TRUE(listener->takeBlocks().empty());
    EXPECT_EQ(producer.area().inUse(kMappingTable), 0);
    ASSERT_EQ(send(0, slot, GetParam().length), 5);  // the next one is whole
    const auto blocks = listener->takeBlocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_TRUE(blocks[0].data == test::waveData(GetParam().length));
}

constexpr uint32_t kPage = 4096;
INSTANTIATE_TEST_SUITE_P(Cuts, SonauxCutShortBlocks,
                         ::testing::Values(CutCase{"ToAThousandBytes", 2200000, 1000},
                                           // The last byte was alone on its page: the view's last page
                                           // has no file under it.
                                           CutCase{"ByItsLastByteAloneOnAPage", 537 * kPage + 1, 537 * kPage},
                                           CutCase{"ByOneByte", 2200000, 2200000 - 1}),
                         [](const auto& info) { return std::string(info.param.name); });

std::size_t openDescriptors() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                  std::filesystem::directory_iterator()));
}

TEST_F(SonauxWaveMessages, LargeBlocksReadAndFreedLeaveNoDescriptorOpen) {
    auto listener = listen({.flags = kWants1});
    int32_t slot = 0;
    ASSERT_EQ(open(slot), 5);
    ASSERT_EQ(send(0, slot, 2200000), 5);
    listener->takeBlocks();
    ASSERT_EQ(send(0, slot, 16), 5);  // frees the record the listener released
    listener->takeBlocks();
    const std::size_t before = openDescriptors();
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(send(0, slot, 2200000), 5) << i;
        EXPECT_EQ(listener->takeBlocks().size(), 1u) << i;
    }
    ASSERT_EQ(send(0, slot, 16), 5);
    listener->takeBlocks();
    EXPECT_EQ(producer.area().inUse(kMappingTable), 0);
    EXPECT_EQ(openDescriptors(), before);
}

// Four block mapping records serve every listener's large blocks. A listener that leaves its blocks unread
// takes another record only while one stays free for each other active listener that holds none (and one
// for a listener yet to come); inactive listeners take no blocks and wait for no record.
enum class Role { reads, stalled, inactive };

struct ShareCase {
    const char* name;
    std::vector<Role> listeners;  // in the order they register: the last to register is served first
    int blocks;
    std::vector<int> received;
};

void PrintTo(const ShareCase& c, std::ostream* out) {
    *out << c.name;
}

class SonauxMappingShare : public SonauxWaveMessages, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(SonauxMappingShare, AListenersUnreadBlocksLeaveTheOthersTheirRecords) {
    const ShareCase& c = GetParam();
    std::vector<std::unique_ptr<test::ListenerFixture>> listeners;
    for (const Role role : c.listeners) {
        const uint16_t inactive = role == Role::inactive ? listenerRecord::kInactive : 0;
        listeners.push_back(listen({.flags = static_cast<uint16_t>(kWants1 | inactive)}));
        if (listeners.size() > 1) {
            ASSERT_LT(listeners[listeners.size() - 2]->index(), listeners.back()->index());
        }
    }
    int32_t slot = 0;
    ASSERT_EQ(open(slot), 5);
    for (const auto& listener : listeners) {
        listener->takeBlocks();
    }
    constexpr uint32_t kLarge = 2200000;
    const auto whole = [](const std::vector<test::ListenerFixture::Block>& blocks) {
        return static_cast<int>(std::count_if(blocks.begin(), blocks.end(), [](const auto& block) {
            return block.data == test::waveData(kLarge);
        }));
    };
    std::vector<int> received(listeners.size());
    for (int i = 0; i < c.blocks; ++i) {
        send(0, slot, kLarge);
        for (std::size_t n = 0; n < listeners.size(); ++n) {
            if (c.listeners[n] == Role::reads) {
                received[n] += whole(listeners[n]->takeBlocks());
            }
        }
    }
    for (std::size_t n = 0; n < listeners.size(); ++n) {
        if (c.listeners[n] != Role::reads) {
            received[n] = whole(listeners[n]->takeBlocks());
        }
    }
    EXPECT_EQ(received, c.received);
    for (std::size_t n = 0; n < listeners.size(); ++n) {
        // What a listener did not get is counted as its own loss, and only there.
        const int lost = c.listeners[n] == Role::inactive ? 0 : c.blocks - c.received[n];
        EXPECT_EQ(listeners[n]->segment().i32(segment::kDroppedBlocks), lost) << "listener " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shares, SonauxMappingShare,
    ::testing::Values(
        // Holding one unread block, the stalled listener may not take a second while three others that
        // hold none wait.
        ShareCase{
            "OneOfFourStalled", {Role::reads, Role::reads, Role::reads, Role::stalled}, 3, {3, 3, 3, 1}},
        // Listeners that are inactive wait for nothing: the stalled one keeps three records, one stays
        // free for the reader.
        ShareCase{"AStalledOneBesideInactiveOnes",
                  {Role::reads, Role::inactive, Role::inactive, Role::stalled},
                  4,
                  {4, 0, 0, 3}},
        // Two listeners hold an unread block each: the one served first takes a second record, since one
        // still stays free for the reader, which holds none; the other finds none to spare.
        ShareCase{"TwoHoldingUnreadBlocks", {Role::reads, Role::stalled, Role::stalled}, 3, {3, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SonauxWaveMessages, AFullSegmentDropsAndCountsTheBlock) {
    auto listener = listen({.flags = kWants1});
    int32_t slot = 0;
    ASSERT_EQ(open(slot), 5);
    const ByteView segment = listener->segment();
    struct Case {
        uint32_t length;
        uint32_t rate;
        uint16_t align;
        float seconds;
    };
    const Case cases[] = {
        {17640, 44100, 4, 0.1f},    // 17640 bytes of 4-byte frames at 44100 per second
        {17640, 0, 4, 0.0f},        // no rate: counted, no seconds
        {17640, 44100, 0, 0.0f},    // no alignment: counted, no seconds
        {0xFFFFFFF0u, 0, 1, 0.0f},  // far too large for any mapping: dropped, never copied
        {0x80000000u, 0, 1, 0.0f},
    };
    int32_t dropped = 0;
    for (const Case& c : cases) {
        segment.setU32(segment::kUsed, segment::kSize - 17000);
        segment.setI32(segment::kDroppedBlocks, dropped);
        segment.setF32(segment::kDroppedSeconds, 0);
        const auto message = test::waveMessage(0, false, c.length, c.rate, c.align);
        const unsigned char small[16] = {};
        std::memset(status, 0, sizeof status);
        ByteView(result, sizeof result).setI32(streamResult::kStreamSlot, slot);
        EXPECT_EQ(producer.mapMessage(status, result, message.data(), small), 4) << c.length;
        EXPECT_EQ(segment.i32(segment::kDroppedBlocks), ++dropped);
        EXPECT_FLOAT_EQ(segment.f32(segment::kDroppedSeconds), c.seconds) << c.length;
        EXPECT_EQ(segment.u32(segment::kUsed), segment::kSize - 17000);
    }
}

TEST_F(SonauxWaveMessages, AFullSegmentDropsOnlyThatListenersBlock) {
    auto lower = listen({.flags = kWants1});
    auto higher = listen({.flags = kWants1});
    ASSERT_LT(lower->index(), higher->index());
    int32_t slot = 0;
    ASSERT_EQ(open(slot), 5);
    ASSERT_EQ(send(0, slot, 32), 5);
    EXPECT_EQ(lower->takeBlocks().size(), 2u);
    EXPECT_EQ(higher->takeBlocks().size(), 2u);
    higher->segment().setU32(segment::kUsed, segment::kSize - 10);
    EXPECT_EQ(send(0, slot, 32), 4);  // a block was dropped
    const auto blocks = lower->takeBlocks();
    ASSERT_EQ(blocks.size(), 1u);  // the listener after the full one still gets the message
    EXPECT_EQ(blocks[0].data, test::waveData(32));
    EXPECT_EQ(higher->segment().i32(segment::kDroppedBlocks), 1);
    EXPECT_EQ(lower->segment().i32(segment::kDroppedBlocks), 0);
}

TEST_F(SonauxWaveMessages, ListenersLinkToTheEarliestOpenedEligibleStream) {
    int32_t late = 0;
    int32_t early = 0;
    int32_t other = 0;
    test::fakeTickValue = 5000;
    ASSERT_EQ(open(late), 5);
    test::fakeTickValue = 4000;
    ASSERT_EQ(open(early), 5);
    test::fakeTickValue = 3000;
    ASSERT_EQ(open(other, true), 5);  // the other direction
    auto listener = listen({.flags = kWants1});
    EXPECT_EQ(listener->linkedStream(1), kEmptySlot);  // linking happens when a stream opens or closes
    test::fakeTickValue = 6000;
    int32_t newest = 0;
    ASSERT_EQ(open(newest), 5);
    EXPECT_EQ(listener->linkedStream(1), early);
    EXPECT_EQ(producer.area().i32(area::kLinkCount), 1);
    ASSERT_EQ(send(waveMessage::kClose, early, 0), 5);
    EXPECT_EQ(listener->linkedStream(1), late);

    // Only streams opened at or after the listener's start, with wrap-around ticks.
    auto recent = listen({.flags = kWants1 | listenerRecord::kOnlyAfterStart, .startTick = 5500});
    auto wrapped = listen({.flags = kWants0 | listenerRecord::kOnlyAfterStart, .startTick = 0xFFFFFF00u});
    test::fakeTickValue = 7000;
    int32_t trigger = 0;
    ASSERT_EQ(open(trigger, true), 5);
    EXPECT_EQ(recent->linkedStream(1), newest);
    EXPECT_EQ(wrapped->linkedStream(0), other);  // 3000 is after 0xFFFFFF00 once the tick wraps
}

TEST_F(SonauxWaveMessages, ExcludedAndNamedProgramsDecideLinks) {
    const std::string self = "SONAUX_TESTS";  // this test program, compared without regard to case
    auto named = listen({.flags = kWants1 | listenerRecord::kOnlyNamedProgram, .programName = self});
    auto elsewhere =
        listen({.flags = kWants1 | listenerRecord::kOnlyNamedProgram, .programName = "recorder"});
    auto inactive = listen({.flags = kWants1 | listenerRecord::kInactive});
    int32_t slot = 0;
    ASSERT_EQ(open(slot), 5);
    EXPECT_EQ(named->linkedStream(1), slot);
    EXPECT_EQ(elsewhere->linkedStream(1), kEmptySlot);
    EXPECT_EQ(inactive->linkedStream(1), kEmptySlot);

    auto excludedFan = listen({.flags = kWants1});
    excludedFan->setExcludedPrograms({"other.exe", "Sonaux_Tests"});
    int32_t second = 0;
    ASSERT_EQ(open(second), 5);
    EXPECT_EQ(excludedFan->linkedStream(1), kEmptySlot);
    // A list without its closing NUL ends before the unterminated name.
    const ByteView list = producer.area().excludedPrograms();
    list.fill(0, list.size(), 'x');
    std::memcpy(list.at(list.size() - 12), "sonaux_tests", 12);
    ASSERT_EQ(open(second), 5);
    EXPECT_NE(excludedFan->linkedStream(1), kEmptySlot);
}

TEST_F(SonauxWaveMessages, BadSlotsAreRefusedAndChangeNothing) {
    auto listener = listen({.flags = kWants1});
    int32_t slot = 0;
    ASSERT_EQ(open(slot), 5);
    listener->takeBlocks();
    {
        HeldLock held(producer.mainLock());
        const ByteView foreign = producer.area().entry(kStreamTable, 7);
        foreign.setU32(streamRecord::kId, 99);
        foreign.setI32(streamRecord::kOwnerSlot, producer.context().ownSlot + 1);
        const ByteView closed = producer.area().entry(kStreamTable, 8);
        closed.setU32(streamRecord::kId, 98);
        closed.setI32(streamRecord::kOwnerSlot, producer.context().ownSlot);
        closed.setI32(streamRecord::kFlags, streamRecord::kClosed);
    }
    const std::vector<unsigned char> before(producer.area().data(), producer.area().data() + area::kSize);
    for (int32_t bad : {-1, 256, kEmptySlot, 5, 7, 8}) {
        int32_t copy = bad;
        EXPECT_EQ(send(0, copy, 16), 4) << bad;
        copy = bad;
        EXPECT_EQ(send(waveMessage::kClose, copy, 0), 4) << bad;
    }
    EXPECT_EQ(std::memcmp(before.data(), producer.area().data(), area::kSize), 0);
    EXPECT_EQ(listener->takeBlocks().size(), 0u);
}

TEST_F(SonauxWaveMessages, AMissingSegmentIsNeverCreated) {
    auto listener = listen({.flags = kWants1, .createSegment = false});
    int32_t slot = 0;
    ASSERT_EQ(open(slot), 5);
    EXPECT_EQ(text(), "\n32: Err.1-2 f. CreateFileMapping");
    EXPECT_EQ(listener->linkFlags(1), listenerLink::kSegmentFailed);
    const auto names = space.objectNames();
    EXPECT_EQ(std::find(names.begin(), names.end(), producer.names().mapping(segment::kSize, listener->id())),
              names.end());
    ASSERT_EQ(send(0, slot, 8), 5);  // that link gets nothing until it is linked afresh
    EXPECT_EQ(text(), "");
}

TEST_F(SonauxWaveMessages, ASegmentWithABrokenHeaderIsNotWritten) {
    auto listener = listen({.flags = kWants1});
    listener->segment().setU32(segment::kUsed, 12);
    int32_t slot = 0;
    ASSERT_EQ(open(slot), 5);
    EXPECT_EQ(text(), "\n32: Err.1-74 f. MapViewOfFile");
    EXPECT_EQ(listener->segment().i32(segment::kPendingBlocks), 0);
}

TEST_F(SonauxWaveMessages, TheStreamTableRunsFull) {
    auto listener = listen({.flags = kWants1});
    for (int i = 0; i < 256; ++i) {
        int32_t slot = 0;
        ASSERT_EQ(open(slot), 5);
    }
    int32_t slot = 0;
    EXPECT_EQ(open(slot), 4);
    EXPECT_EQ(slot, kEmptySlot);
    EXPECT_EQ(send(0, slot, 8), 4);
}

TEST(SonauxWaveUnregistered, MessagesOfAnUnregisteredProcessAreRefused) {
    test::TestNamespace space;
    Companion idle(space.settings());
    unsigned char status[218];
    std::memset(status, 0xAB, sizeof status);
    unsigned char result[12] = {};
    const auto message = test::waveMessage(waveMessage::kOpen, false, 0);
    EXPECT_EQ(idle.mapMessage(status, result, message.data(), nullptr), 4);
    EXPECT_STREQ(reinterpret_cast<char*>(status + 8), "\n32: ErrInit");
    EXPECT_EQ(status[0], 0xAB);
}

}  // namespace
}  // namespace sonaux
