#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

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

// The tables of cases below: each case has a name, which names its test.
template <typename Case>
class SonauxWaveCases : public SonauxWaveMessages, public ::testing::WithParamInterface<Case> {};

template <typename Case>
requires requires(const Case& c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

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

// The data goes into its file a part of 1 MiB at a time: every part lands where it belongs.
TEST_F(SonauxWaveMessages, LargeBlocksArriveByteForByte) {
    auto listener = listen({.flags = kWants1});
    int32_t slot = 0;
    ASSERT_EQ(open(slot), 5);
    listener->takeBlocks();
    constexpr uint32_t kMiB = 1u << 20;
    for (const uint32_t length : {2096068u, 3000000u, 3 * kMiB, 3 * kMiB + 1}) {
        ASSERT_EQ(send(0, slot, length), 5) << length;
        const auto blocks = listener->takeBlocks();
        ASSERT_EQ(blocks.size(), 1u) << length;
        ASSERT_EQ(blocks[0].data.size(), length);
        const auto expected = test::waveData(length);
        const auto differs = std::mismatch(blocks[0].data.begin(), blocks[0].data.end(), expected.begin());
        EXPECT_EQ(differs.first - blocks[0].data.begin(), static_cast<std::ptrdiff_t>(length))
            << length << ": the first byte that differs";
    }
}

// Another process of the user tampers with a large block's file once its producer has written it, before
// it is linked into place: it cuts the file short, or renames a file of its own over the staging name.
enum class Tampering { cut, replaced };
std::string folderToTamper;
Tampering tampering = Tampering::cut;
uint64_t tamperedSize = 0;
uint64_t wholeSize = 0;
bool replacedOnce = false;

void tamperWithStagedBlocks(const char* step) {
    if (std::string_view(step) != "block staging filled") {
        return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folderToTamper)) {
        const std::string name = entry.path().filename().string();
        if (name.find(" new ") == std::string::npos) {
            continue;
        }
        if (tampering == Tampering::cut) {
            if (std::filesystem::file_size(entry.path()) > tamperedSize) {
                std::filesystem::resize_file(entry.path(), tamperedSize);
            }
        } else if (!replacedOnce && std::filesystem::file_size(entry.path()) == wholeSize) {
            // Once the producer's file is whole: a file of other bytes, as the folder's own, in its place.
            replacedOnce = true;
            const std::string foreign = folderToTamper + "/foreign";
            const int fd = ::open(foreign.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            const std::vector<unsigned char> bytes(tamperedSize, 0x5A);
            const bool written =
                fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
            if (fd >= 0) {
                ::close(fd);
            }
            if (!written || ::rename(foreign.c_str(), entry.path().c_str()) != 0) {
                ADD_FAILURE() << "could not replace " << name;
            }
        }
    }
}

struct TamperCase {
    const char* name;
    Tampering tampering;
    uint32_t length;
    uint64_t size;  // what the file is cut to, or the size of the file put in its place
    const char* line;
};

using SonauxTamperedBlocks = SonauxWaveCases<TamperCase>;

TEST_P(SonauxTamperedBlocks, ALargeBlockWhoseFileWasTamperedWithIsDropped) {
    const TamperCase& c = GetParam();
    auto listener = listen({.flags = kWants1});
    int32_t slot = 0;
    ASSERT_EQ(open(slot), 5);
    listener->takeBlocks();
    folderToTamper = space.objectFolder();
    tampering = c.tampering;
    tamperedSize = c.size;
    wholeSize = c.length;
    replacedOnce = false;
    faultPoints::setHook(&tamperWithStagedBlocks);
    const int32_t outcome = send(0, slot, c.length);
    faultPoints::setHook(nullptr);
    ASSERT_TRUE(c.tampering == Tampering::cut || replacedOnce);
    // The producer is told, and the block is counted as the listener's loss.
    EXPECT_EQ(outcome, 4);
    EXPECT_EQ(text(), c.line);
    EXPECT_EQ(listener->segment().i32(segment::kDroppedBlocks), 1);
    // A block that reached the segment would be read through a view past the file's end, or would hand
    // the listener another process's bytes as the producer's.
    EXPECT_TRUE(listener->takeBlocks().empty());
    EXPECT_EQ(producer.area().inUse(kMappingTable), 0);
    // Names of files of this block's size: under a block's name (`staging` false), or a staging name.
    const auto named = [&](bool staging) {
        const auto names = space.objectNames();
        return std::count_if(names.begin(), names.end(), [&](const std::string& name) {
            return name.find(" " + std::to_string(c.length) + " ") != std::string::npos &&
                   (name.find(" new ") != std::string::npos) == staging;
        });
    };
    EXPECT_EQ(named(false), 0);
    ASSERT_EQ(send(0, slot, c.length), 5);  // the next one is whole, and what was put in its way goes
    const auto blocks = listener->takeBlocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_TRUE(blocks[0].data == test::waveData(c.length));
    ASSERT_EQ(send(0, slot, 16), 5);
    listener->takeBlocks();
    EXPECT_EQ(named(false), 0);
    EXPECT_EQ(named(true), 0);
}

constexpr uint32_t kPage = 4096;
constexpr const char* kCutLine = "\n32: Err.1-74 f. CreateFileMapping";
constexpr const char* kReplacedLine = "\n32: Err.1-2 f. CreateFileMapping";
INSTANTIATE_TEST_SUITE_P(
    Tamperings, SonauxTamperedBlocks,
    ::testing::Values(
        TamperCase{"CutToAThousandBytes", Tampering::cut, 2200000, 1000, kCutLine},
        // The last byte was alone on its page: the view's last page has no file under it.
        TamperCase{"CutByItsLastByteAloneOnAPage", Tampering::cut, 537 * kPage + 1, 537 * kPage, kCutLine},
        TamperCase{"CutByOneByte", Tampering::cut, 2200000, 2200000 - 1, kCutLine},
        TamperCase{"ReplacedByAFileOfTheSameSize", Tampering::replaced, 2200000, 2200000, kReplacedLine},
        TamperCase{"ReplacedByAFileOneByteShort", Tampering::replaced, 2200000, 2200000 - 1, kReplacedLine}),
    [](const auto& info) { return std::string(info.param.name); });

std::size_t openDescriptors() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                  std::filesystem::directory_iterator()));
}

// The descriptors of the library's files that name a block of `length` bytes.
std::size_t blockFilesOpen(uint32_t length) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        count += !error && target.find(" " + std::to_string(length) + " ") != std::string::npos ? 1 : 0;
    }
    return count;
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
    // The last block's file is kept until the producer's next message, or until it unloads.
    ASSERT_EQ(send(0, slot, 2200000), 5);
    listener->takeBlocks();
    EXPECT_EQ(blockFilesOpen(2200000), 1u);
    producer.libraryUnload();
    EXPECT_FALSE(producer.registered());
    EXPECT_EQ(blockFilesOpen(2200000), 0u);
}

// Four block mapping records serve every listener's large blocks. A listener that leaves its blocks unread
// takes another record only while one stays free for each other active listener that holds none (and one
// for a listener yet to come); inactive listeners take no blocks and wait for no record.
// A listener process may keep several records: it counts once.
enum class Role { reads, readsWithTwoRecords, stalled, inactive };

struct ShareCase {
    const char* name;
    std::vector<Role> listeners;  // in the order they register: the last to register is served first
    int blocks;
    std::vector<int> received;
};

using SonauxMappingShare = SonauxWaveCases<ShareCase>;

TEST_P(SonauxMappingShare, AListenersUnreadBlocksLeaveTheOthersTheirRecords) {
    const ShareCase& c = GetParam();
    std::vector<std::unique_ptr<test::ListenerFixture>> listeners;
    for (const Role role : c.listeners) {
        const uint16_t inactive = role == Role::inactive ? listenerRecord::kInactive : 0;
        listeners.push_back(listen({.flags = static_cast<uint16_t>(kWants1 | inactive)}));
        if (role == Role::readsWithTwoRecords) {
            listeners.back()->addRecord({.flags = kWants0});  // linked to no stream
        }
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
            if (c.listeners[n] == Role::reads || c.listeners[n] == Role::readsWithTwoRecords) {
                received[n] += whole(listeners[n]->takeBlocks());
            }
        }
    }
    for (std::size_t n = 0; n < listeners.size(); ++n) {
        if (c.listeners[n] != Role::reads && c.listeners[n] != Role::readsWithTwoRecords) {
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
        ShareCase{"TwoHoldingUnreadBlocks", {Role::reads, Role::stalled, Role::stalled}, 3, {3, 1, 2}},
        // The reader keeps a second record: one record stays free for it, not two, and the stalled
        // listener keeps three.
        ShareCase{"AReaderWithTwoRecords", {Role::readsWithTwoRecords, Role::stalled}, 4, {4, 3}}),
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

// Where a block goes depends on the room between the used offset and the segment's end: a block that fills
// the segment exactly is delivered, one byte more is dropped, and a used offset the listener side spoilt
// (below its header's end, or past the segment) places nothing at all.
struct RoomCase {
    const char* name;
    uint32_t length;
    uint32_t used;
    bool delivered;
};

using SonauxSegmentRoom = SonauxWaveCases<RoomCase>;

TEST_P(SonauxSegmentRoom, ABlockGoesOnlyWhereItFits) {
    const RoomCase& c = GetParam();
    auto listener = listen({.flags = kWants1});
    int32_t slot = 0;
    ASSERT_EQ(open(slot), 5);  // the producer maps the segment while its header is sound
    listener->takeBlocks();
    const ByteView segment = listener->segment();
    segment.setU32(segment::kUsed, c.used);
    const std::vector<unsigned char> header(segment.data(), segment.data() + segment::kHeaderEnd);
    const int32_t outcome = send(0, slot, c.length);
    if (c.delivered) {
        EXPECT_EQ(outcome, 5);
        EXPECT_EQ(segment.u32(segment::kUsed), segment::kSize);
        const auto blocks = listener->takeBlocks();
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].offset, c.used);
        EXPECT_TRUE(blocks[0].data == test::waveData(c.length));
        return;
    }
    EXPECT_EQ(outcome, 4);
    EXPECT_EQ(segment.i32(segment::kDroppedBlocks), 1);
    // Nothing else of the header changed: no block was written over it, nor past the segment's end.
    EXPECT_TRUE(std::equal(header.begin() + segment::kPendingBlocks, header.end(),
                           segment.data() + segment::kPendingBlocks));
    EXPECT_EQ(producer.area().inUse(kMappingTable), 0);
}

constexpr uint32_t kLargeBlock = 2200000;
constexpr uint32_t kSegmentSize = segment::kSize;
constexpr uint32_t kHeaderEnd = segment::kHeaderEnd;
INSTANTIATE_TEST_SUITE_P(
    Rooms, SonauxSegmentRoom,
    ::testing::Values(RoomCase{"ABlockThatFillsTheSegment", 1000, kSegmentSize - 1000 - 84, true},
                      RoomCase{"ABlockOneByteTooLarge", 1000, kSegmentSize - 1000 - 83, false},
                      RoomCase{"AReferenceThatFillsTheSegment", kLargeBlock, kSegmentSize - 92, true},
                      RoomCase{"AReferenceOneByteTooLarge", kLargeBlock, kSegmentSize - 91, false},
                      RoomCase{"AUsedOffsetInsideTheHeader", 1000, kHeaderEnd - 4, false},
                      RoomCase{"AUsedOffsetPastTheSegment", 1000, kSegmentSize + 4, false}),
    [](const auto& info) { return std::string(info.param.name); });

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
