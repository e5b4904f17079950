/*
 * Fixes the byte positions of everything the processes exchange: the area with its four tables,
 * the listener segments, and the messages and results passed by callers. Code reads a field by
 * adding its offset to the start of a record, and finds a record through the table shapes. Slots
 * tie the records together: a listener's link names a stream, and a stream names its owner in the
 * process table. The assertions at the end check at compile time that neighbouring parts meet, so
 * a changed size must be carried through every later offset.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Byte layouts shared with the recorder's other processes. All integers are little-endian; offsets are
// bytes from the start of the block they belong to.
namespace sonaux::layout {

// Marks "no slot" and "no stream linked".
inline constexpr int32_t kEmptySlot = 1234567;

namespace area {
// Must equal the end of the last table: 174320 + 4 * 36 = 174464.
inline constexpr std::size_t kSize = 174464;
inline constexpr std::size_t kInstanceCounter = 0;
inline constexpr std::size_t kLayoutCount = 4;
inline constexpr std::size_t kMixSequence = 8;
inline constexpr std::size_t kMixRecords = 12;
inline constexpr std::size_t kMixRecordCount = 4;
inline constexpr std::size_t kDemandCounters = 92;
inline constexpr std::size_t kDemandCounterCount = 4;
// Number of links that name a stream: raised when a listener is linked and lowered when a link is
// taken off.
inline constexpr std::size_t kLinkCount = 108;
// NUL-terminated program names back to back, ended by an empty name.
inline constexpr std::size_t kExcludedPrograms = 112;
inline constexpr std::size_t kExcludedProgramsSize = 1024;
inline constexpr std::size_t kRecentLoaders = 1136;
inline constexpr std::size_t kRecentLoaderCount = 4;
inline constexpr std::size_t kDescriptors = 2208;
inline constexpr std::size_t kTableCount = 4;
}  // namespace area

namespace mixRecord {
inline constexpr std::size_t kSize = 20;
inline constexpr std::size_t kSequence = 0;
inline constexpr std::size_t kFirstKey = 4;
inline constexpr std::size_t kProcessId = 8;
inline constexpr std::size_t kSecondKey = 12;
inline constexpr std::size_t kThirdKey = 16;
}  // namespace mixRecord

namespace recentLoader {
inline constexpr std::size_t kSize = 268;
inline constexpr std::size_t kProcessId = 0;
inline constexpr std::size_t kTick = 4;
inline constexpr std::size_t kPath = 8;
inline constexpr std::size_t kPathSize = 260;
}  // namespace recentLoader

namespace descriptor {
// One descriptor per table, in the order of the Table values.
inline constexpr std::size_t kSize = 20;
inline constexpr std::size_t kTableOffset = 0;
inline constexpr std::size_t kEntrySize = 4;
inline constexpr std::size_t kCapacity = 8;
inline constexpr std::size_t kInUse = 12;
// An index, not a count: scans start here and run down to 0, so it must not be below any slot in
// use.
inline constexpr std::size_t kHighest = 16;
}  // namespace descriptor

// The values index both kTables and the descriptors, so the order of all three must agree.
enum Table : int { kProcessTable = 0, kListenerTable = 1, kStreamTable = 2, kMappingTable = 3 };

struct TableShape {
    std::size_t offset;
    std::size_t entrySize;
    int32_t capacity;
};
// Entry i of a table lies at offset + i * entrySize; process slot 3, for example, is at 2288 + 3 *
// 276 = 3116.
inline constexpr std::array<TableShape, area::kTableCount> kTables{{
    {2288, 276, 256},
    {72944, 332, 256},
    {157936, 64, 256},
    {174320, 36, 4},
}};

namespace processRecord {
inline constexpr std::size_t kInstanceId = 0;
inline constexpr std::size_t kProcessId = 4;
inline constexpr std::size_t kTick = 8;
inline constexpr std::size_t kPath = 12;
inline constexpr std::size_t kPathSize = 260;
// Counted from the start of the path, not of the record: "/usr/bin/sox" with 9 here gives "sox".
inline constexpr std::size_t kFileNameOffset = 272;
}  // namespace processRecord

namespace listenerRecord {
inline constexpr std::size_t kInstanceId = 0;
inline constexpr std::size_t kProcessId = 4;
// Sixteen bits wide, which is why the next field follows after two bytes.
inline constexpr std::size_t kFlags = 8;
inline constexpr std::size_t kFirstLimit = 10;
inline constexpr std::size_t kSecondLimit = 12;
inline constexpr std::size_t kContributions = 16;
inline constexpr std::size_t kStartTick = 32;
// Two links, indexed by direction: direction 0 at 36 and direction 1 at 56.
inline constexpr std::size_t kLinks = 36;
inline constexpr std::size_t kLinkSize = 20;
inline constexpr std::size_t kProgramName = 76;
inline constexpr std::size_t kProgramNameSize = 256;

inline constexpr uint16_t kLimitsApply = 1u << 0;
// Compared by signed tick difference, so the test survives a wrap of the 32-bit tick.
inline constexpr uint16_t kOnlyAfterStart = 1u << 1;
inline constexpr uint16_t kOnlyNamedProgram = 1u << 2;
inline constexpr uint16_t kInactive = 1u << 3;
// Shifted left by the direction when tested, so direction 1 uses bit 5; that bit must not be given
// another meaning.
inline constexpr uint16_t kWantsDirection0 = 1u << 4;

inline constexpr uint16_t kDefaultFirstLimit = 2560;
}  // namespace listenerRecord

namespace listenerLink {
// Holds kEmptySlot when nothing is linked. Zero is a valid stream slot, so zeroing a link is not
// enough to empty it.
inline constexpr std::size_t kStreamSlot = 0;
inline constexpr std::size_t kFlags = 8;
// The view and handle are tokens of the process that owns the stream; zero is written once they
// have been closed.
inline constexpr std::size_t kView = 12;
inline constexpr std::size_t kHandle = 16;
// Set beside the stream slot, which stays in place, so a failed link still counts as occupied.
inline constexpr int32_t kSegmentFailed = 1;
}  // namespace listenerLink

namespace streamRecord {
inline constexpr std::size_t kId = 0;
// Index into the process table; check its range before use, since another process may have written
// it.
inline constexpr std::size_t kOwnerSlot = 4;
inline constexpr std::size_t kDirection = 8;
inline constexpr std::size_t kOpenTick = 12;
inline constexpr std::size_t kFlags = 16;
inline constexpr std::size_t kFormat = 20;
inline constexpr std::size_t kFormatSize = 40;
inline constexpr std::size_t kCallerValue = 60;
inline constexpr int32_t kClosed = 1;
}  // namespace streamRecord

namespace mappingRecord {
inline constexpr std::size_t kId = 0;
inline constexpr std::size_t kSize = 4;
inline constexpr std::size_t kReleaseRequest = 8;
// Two holders whose views and handles alternate: holder 0 has 20 and 24, holder 1 has 28 and 32.
inline constexpr std::size_t kHolderId[2] = {12, 16};
inline constexpr std::size_t kHolderView[2] = {20, 28};
inline constexpr std::size_t kHolderHandle[2] = {24, 32};
// Marks a record that describes no mapping of its own but asks the named holder to close a view it
// has open.
inline constexpr int32_t kHandOverId = -1;
}  // namespace mappingRecord

// A listener's segment: named by the listener's instance id, made and emptied by the listener side.
namespace segment {
// 8 MiB, part of the segment's name as well as its size.
inline constexpr std::size_t kSize = 8388608;
inline constexpr std::size_t kDroppedSeconds = 0;
inline constexpr std::size_t kDroppedBlocks = 4;
inline constexpr std::size_t kPendingBlocks = 8;
inline constexpr std::size_t kAnchor = 16;
inline constexpr std::size_t kFirstBlock = 16;
inline constexpr std::size_t kLastBlock = 20;
inline constexpr std::size_t kUsed = 100;
inline constexpr std::size_t kHeaderEnd = 104;
// Blocks whose data and header need at least this many bytes get a mapping of their own.
inline constexpr uint64_t kOwnMappingNeed = 2096152;
// 2 MiB, a quarter of the segment.
inline constexpr uint32_t kBusyUsed = 2097152;
}  // namespace segment

namespace blockHeader {
inline constexpr std::size_t kSize = 84;
inline constexpr std::size_t kNext = 0;
inline constexpr std::size_t kPrevious = 4;
inline constexpr std::size_t kCopiedFrom = 8;  // message bytes 8 to 83 are copied to the same offsets
inline constexpr std::size_t kFlags = 8;
inline constexpr std::size_t kDataLength = 72;
inline constexpr uint32_t kInOwnMapping = 0x40;
inline constexpr std::size_t kReferenceSize = 8;  // mapping record id and data length
}  // namespace blockHeader

namespace waveMessage {
inline constexpr std::size_t kSize = 84;
inline constexpr std::size_t kFlags = 8;
inline constexpr std::size_t kFormat = 12;
inline constexpr std::size_t kSamplesPerSecond = 16;
inline constexpr std::size_t kBlockAlign = 24;
inline constexpr std::size_t kDataLength = 72;
inline constexpr uint32_t kKindMask = 0xF;
// Kinds are values, not bits: mask with kKindMask and compare, because 3 and 4 cannot be told
// apart from other kinds by testing single bits.
inline constexpr uint32_t kOpen = 3;
inline constexpr uint32_t kClose = 4;
inline constexpr uint32_t kDirection0 = 1u << 8;
}  // namespace waveMessage

namespace streamResult {
inline constexpr std::size_t kSize = 12;
inline constexpr std::size_t kStreamSlot = 0;
inline constexpr std::size_t kFlags = 4;
inline constexpr std::size_t kFirstLimit = 6;
inline constexpr std::size_t kSecondLimit = 8;
inline constexpr std::size_t kCallerValue = 10;
inline constexpr uint16_t kLimitsApply = 1u << 0;
inline constexpr uint16_t kNothingPending = 1u << 1;
inline constexpr uint16_t kSegmentBusy = 1u << 2;
}  // namespace streamResult

namespace statusRecord {
// Not a multiple of four, so a plain struct with 32-bit members would be padded to 220 bytes;
// offsets keep the exact size.
inline constexpr std::size_t kSize = 218;
inline constexpr std::size_t kLayoutCount = 0;
inline constexpr std::size_t kActivity = 4;
inline constexpr std::size_t kText = 8;
inline constexpr std::size_t kTextSize = 78;
inline constexpr std::size_t kRealDevIn = 86;
inline constexpr std::size_t kRealDevice = 152;
inline constexpr std::size_t kDeviceSize = 66;
}  // namespace statusRecord

// The layout is one contiguous chain; each part starts where the one before ends.
static_assert(area::kMixRecords == area::kMixSequence + 4);
// 12 + 4 * 20 = 92.
static_assert(area::kDemandCounters == area::kMixRecords + area::kMixRecordCount * mixRecord::kSize);
static_assert(area::kLinkCount == area::kDemandCounters + 4 * area::kDemandCounterCount);
static_assert(area::kExcludedPrograms == area::kLinkCount + 4);
static_assert(area::kRecentLoaders == area::kExcludedPrograms + area::kExcludedProgramsSize);
static_assert(area::kDescriptors == area::kRecentLoaders + area::kRecentLoaderCount * recentLoader::kSize);
// 2208 + 4 * 20 = 2288, so the first table directly follows the descriptors.
static_assert(kTables[0].offset == area::kDescriptors + area::kTableCount * descriptor::kSize);
static_assert(kTables[1].offset == kTables[0].offset + kTables[0].capacity * kTables[0].entrySize);
static_assert(kTables[2].offset == kTables[1].offset + kTables[1].capacity * kTables[1].entrySize);
static_assert(kTables[3].offset == kTables[2].offset + kTables[2].capacity * kTables[2].entrySize);
static_assert(area::kSize == kTables[3].offset + kTables[3].capacity * kTables[3].entrySize);
static_assert(recentLoader::kPath + recentLoader::kPathSize == recentLoader::kSize);
static_assert(processRecord::kFileNameOffset == processRecord::kPath + processRecord::kPathSize);
static_assert(kTables[0].entrySize == processRecord::kFileNameOffset + 4);
static_assert(listenerRecord::kLinks == listenerRecord::kStartTick + 4);
static_assert(listenerRecord::kProgramName == listenerRecord::kLinks + 2 * listenerRecord::kLinkSize);
static_assert(kTables[1].entrySize == listenerRecord::kProgramName + listenerRecord::kProgramNameSize);
static_assert(listenerLink::kHandle + 4 == listenerRecord::kLinkSize);
static_assert(streamRecord::kCallerValue == streamRecord::kFormat + streamRecord::kFormatSize);
static_assert(kTables[2].entrySize == streamRecord::kCallerValue + 4);
static_assert(kTables[3].entrySize == mappingRecord::kHolderHandle[1] + 4);
static_assert(waveMessage::kFormat + streamRecord::kFormatSize == 52);
// Message bytes are copied into the block header at unchanged offsets, which works only while both
// have the same size.
static_assert(blockHeader::kSize == waveMessage::kSize);
// The largest data length that still goes into the segment: with its 84-byte header it needs
// 2096151 bytes, one below the limit.
static_assert(segment::kOwnMappingNeed - 1 - blockHeader::kSize == 2096067);
static_assert(statusRecord::kRealDevIn == statusRecord::kText + statusRecord::kTextSize);
static_assert(statusRecord::kRealDevice == statusRecord::kRealDevIn + statusRecord::kDeviceSize);
static_assert(statusRecord::kSize == statusRecord::kRealDevice + statusRecord::kDeviceSize);

}  // namespace sonaux::layout
