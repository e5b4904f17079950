/*
 * Plays the listener against a real companion: construction registers the process, prepares an
 * empty segment and writes a listener record, and withdrawal undoes this. Blocks are read by
 * walking the offsets linked through the segment, after which the list is reset to empty. Shared
 * state is touched under the main lock, which is recursive, so methods holding it can call others
 * that take it again.
 */
#include "listener_fixture.h"

#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace sonaux::test {

using namespace layout;

ListenerFixture::ListenerFixture(const CompanionSettings& settings, const Options& options)
    : companion_(settings) {
    companion_.attachProcess();
    // A throw from here on skips the destructor, so withdraw() does not run; members already built
    // are still destroyed.
    if (!companion_.registered()) {
        throw std::runtime_error("listener could not register");
    }
    HeldLock held(companion_.mainLock());
    if (options.createSegment) {
        // The file is made before openNamedMapping below, so that call finds one whose memory was
        // not reserved. Its name has to outlast the close in between.
        if (options.sparseSegment && companion_.ensureFolder() == 0) {
            int fd = -1;
            const std::string name = companion_.names().mapping(segment::kSize, id());
            if (named::openCounted(companion_.folder(), name, {.size = segment::kSize, .reserved = false},
                                   named::Open::createOrOpen, fd) != 0) {
                throw std::runtime_error("segment could not be made");
            }
            named::closeCounted(companion_.folder(), name, fd, named::NameLife::untilRemoved);
        }
        companion_.openNamedMapping(segmentPair_, segment::kSize, id());
        segment_ = companion_.view(segmentPair_.view);
        // An empty list has both ends at the anchor and its used size just past the header.
        segment_.setU32(segment::kUsed, segment::kHeaderEnd);
        segment_.setU32(segment::kFirstBlock, segment::kAnchor);
        segment_.setU32(segment::kLastBlock, segment::kAnchor);
    }
    index_ = writeRecord(options);
}

int32_t ListenerFixture::addRecord(const Options& options) {
    HeldLock held(companion_.mainLock());
    extraRecords_.push_back(writeRecord(options));
    return extraRecords_.back();
}

// The caller holds the main lock, since the slot is allocated and filled in the shared area.
int32_t ListenerFixture::writeRecord(const Options& options) {
    const int32_t index = companion_.allocSlot(kListenerTable);
    const ByteView record = companion_.area().entry(kListenerTable, index);
    record.setU32(listenerRecord::kInstanceId, id());
    record.setI32(listenerRecord::kProcessId, currentProcessId());
    record.setU16(listenerRecord::kFlags, options.flags);
    record.setU16(listenerRecord::kFirstLimit, options.firstLimit);
    record.setU16(listenerRecord::kSecondLimit, options.secondLimit);
    record.setU32(listenerRecord::kStartTick, options.startTick);
    for (int direction = 0; direction < 2; ++direction) {
        // Links start at kEmptySlot because 0 is itself a valid stream slot.
        record.setI32(listenerRecord::kLinks + direction * listenerRecord::kLinkSize, kEmptySlot);
    }
    // A longer name is cut to kProgramNameSize - 1 bytes, leaving the field's last byte untouched.
    std::memcpy(record.at(listenerRecord::kProgramName), options.programName.data(),
                std::min<std::size_t>(options.programName.size(), listenerRecord::kProgramNameSize - 1));
    return index;
}

ListenerFixture::~ListenerFixture() {
    withdraw();
}

int32_t ListenerFixture::linkedStream(int direction) {
    HeldLock held(companion_.mainLock());
    return companion_.area()
        .entry(kListenerTable, index_)
        .i32(listenerRecord::kLinks + direction * listenerRecord::kLinkSize);
}

int32_t ListenerFixture::linkFlags(int direction) {
    HeldLock held(companion_.mainLock());
    return companion_.area()
        .entry(kListenerTable, index_)
        .i32(listenerRecord::kLinks + direction * listenerRecord::kLinkSize + listenerLink::kFlags);
}

// Copies header and data because the views passed to the callback do not last: a block mapping is
// closed right after its callback, and the segment is then emptied for reuse.
std::vector<ListenerFixture::Block> ListenerFixture::takeBlocks() {
    std::vector<Block> blocks;
    consumeBlocks([&](uint32_t offset, ByteView header, ByteView data) {
        blocks.push_back({offset, std::vector<unsigned char>(header.data(), header.data() + header.size()),
                          std::vector<unsigned char>(data.data(), data.data() + data.size())});
    });
    return blocks;
}

void ListenerFixture::consumeBlocks(const std::function<void(uint32_t, ByteView, ByteView)>& read) {
    HeldLock held(companion_.mainLock());
    for (uint32_t offset = segment_.u32(segment::kFirstBlock); offset != segment::kAnchor;
         offset = segment_.u32(offset + blockHeader::kNext)) {
        const ByteView header = segment_.sub(offset, blockHeader::kSize);
        const uint32_t length = header.u32(blockHeader::kDataLength);
        if ((header.u32(blockHeader::kFlags) & blockHeader::kInOwnMapping) == 0) {
            read(offset, header, segment_.sub(offset + blockHeader::kSize, length));
            continue;
        }
        // For a block in its own mapping, the bytes after the header hold the mapping's id and
        // then its size, not the data.
        const int32_t mappingId = segment_.i32(offset + blockHeader::kSize);
        const uint32_t size = segment_.u32(offset + blockHeader::kSize + 4);
        MappingPair pair;
        companion_.openBlockMapping(pair, size, static_cast<uint32_t>(mappingId), MappingOpen::existingOnly);
        // The callback runs while the mapping is open, so it must not keep the view.
        read(offset, header, companion_.view(pair.view));
        companion_.closeNamedMapping(pair);
        // The release is requested only once the data has been read and this side's mapping
        // closed.
        for (int32_t index = 0; index < kTables[kMappingTable].capacity; ++index) {
            const ByteView record = companion_.area().entry(kMappingTable, index);
            if (record.i32(mappingRecord::kId) == mappingId) {
                record.setI32(mappingRecord::kReleaseRequest, 1);
            }
        }
    }
    // Still under the lock taken above, so no producer that respects it can append a block between
    // the walk and the reset, which would lose it unread.
    discardBlocks();
}

void ListenerFixture::discardBlocks() {
    HeldLock held(companion_.mainLock());
    segment_.setU32(segment::kUsed, segment::kHeaderEnd);
    segment_.setU32(segment::kFirstBlock, segment::kAnchor);
    segment_.setU32(segment::kLastBlock, segment::kAnchor);
    segment_.setI32(segment::kPendingBlocks, 0);
}

// Names are packed one after another, each ended by a zero left from the wipe: "ab" and "cde"
// start at offsets 0 and 3. The caller keeps the total, terminators included, within the list's
// size.
void ListenerFixture::setExcludedPrograms(const std::vector<std::string>& names) {
    HeldLock held(companion_.mainLock());
    const ByteView list = companion_.area().excludedPrograms();
    list.fill(0, list.size(), 0);
    std::size_t offset = 0;
    for (const std::string& name : names) {
        std::memcpy(list.at(offset), name.data(), name.size());
        offset += name.size() + 1;
    }
}

void ListenerFixture::askForData() {
    HeldLock held(companion_.mainLock());
    // Sets the second 32-bit counter to 1 rather than adding to it, so repeated calls change
    // nothing more.
    companion_.area().setI32(area::kDemandCounters + 4, 1);
}

void ListenerFixture::withdraw() {
    // After one withdrawal index_ is kEmptySlot, so the destructor's later call frees no slot
    // twice.
    if (index_ != kEmptySlot && companion_.registered()) {
        HeldLock held(companion_.mainLock());
        for (const int32_t extra : extraRecords_) {
            companion_.freeSlot(kListenerTable, extra);
        }
        companion_.freeSlot(kListenerTable, index_);
    }
    extraRecords_.clear();
    index_ = kEmptySlot;
    companion_.closeNamedMapping(segmentPair_);
    // The old view would point into the closed mapping, so it is dropped with it.
    segment_ = ByteView();
}

}  // namespace sonaux::test
