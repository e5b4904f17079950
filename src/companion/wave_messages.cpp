#include <algorithm>
#include <atomic>
#include <bitset>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

#include "companion.h"
#include "platform/fault_points.h"
#include "platform/mapping_guard.h"

namespace sonaux {

using namespace layout;

namespace {

// The listener side made and initialised the segment: used past the header, an anchor that points at the
// anchor itself or at blocks inside the used part.
bool segmentHeaderValid(ByteView segment) {
    const uint32_t used = segment.u32(segment::kUsed);
    if (used < segment::kHeaderEnd || used > segment::kSize) {
        return false;
    }
    for (const std::size_t field : {segment::kFirstBlock, segment::kLastBlock}) {
        const uint32_t offset = segment.u32(field);
        if (offset != segment::kAnchor &&
            (offset < segment::kHeaderEnd || offset + blockHeader::kSize > used)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int32_t Companion::mapMessage(unsigned char* status, unsigned char* streamResult,
                              const unsigned char* message, const unsigned char* data) {
    if (!startCall(status)) {
        return kResultNotRegistered;
    }
    if (streamResult == nullptr || message == nullptr) {
        endCall();
        return kResultRefused;
    }
    const ByteView record(status, statusRecord::kSize);
    const uint32_t kind =
        ByteView(const_cast<unsigned char*>(message), waveMessage::kSize).u32(waveMessage::kFlags) &
        waveMessage::kKindMask;
    int32_t result = kResultDone;
    if (record.i32(statusRecord::kActivity) != 0 || kind == waveMessage::kOpen ||
        kind == waveMessage::kClose) {
        const ByteView messageBytes(const_cast<unsigned char*>(message), waveMessage::kSize);
        ownBlockFiles_.closeAll();
        std::optional<StagedBlock> staged;
        if (const uint32_t dataLength = messageBytes.u32(waveMessage::kDataLength);
            uint64_t{dataLength} + blockHeader::kSize >= segment::kOwnMappingNeed && data != nullptr &&
            dataLength <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
            staged = stageBlock(dataLength, data);
        }
        if (HeldLock held(mainLock_); !held) {
            writeErrorLine("WaitForSingleObject", kSystemError, ENOTRECOVERABLE);
            result = kResultRefused;
        } else {
            result = handleMessage(ByteView(streamResult, streamResult::kSize), messageBytes, data,
                                   staged ? &*staged : nullptr);
            record.setI32(statusRecord::kActivity, activityStatus());
        }
        unlinkedFiles_.closeAll();
        if (staged && staged->ready()) {
            faultPoints::reach("block published");
            discardStagedBlock(*staged);
        }
    }
    if (!areaSound()) {
        result = kResultRefused;
    }
    endCall();
    return result;
}

bool Companion::acceptedStreamSlot(int32_t slot) const {
    if (!ExchangeArea::validIndex(kStreamTable, slot)) {
        return false;
    }
    const ByteView stream = area_.entry(kStreamTable, slot);
    return stream.i32(streamRecord::kId) != 0 &&
           (stream.i32(streamRecord::kFlags) & streamRecord::kClosed) == 0 &&
           stream.i32(streamRecord::kOwnerSlot) == context_.ownSlot;
}

int32_t Companion::handleMessage(ByteView result, ByteView message, const unsigned char* data,
                                 StagedBlock* staged) {
    int32_t outcome = kResultDone;
    if (area_.inUse(kMappingTable) != 0) {
        for (int32_t index = area_.highest(kMappingTable); index >= 0; --index) {
            const ByteView mapping = area_.entry(kMappingTable, index);
            const int32_t id = mapping.i32(mappingRecord::kId);
            if (id == 0 || mapping.i32(mappingRecord::kReleaseRequest) == 0) {
                continue;
            }
            if (mapping.u32(mappingRecord::kHolderId[0]) == context_.instanceId &&
                mapping.u32(mappingRecord::kHolderView[0]) != 0) {
                releaseOwnMappingSide(index);
            } else if (id > 0 && mapping.u32(mappingRecord::kHolderView[0]) == 0 &&
                       mapping.u32(mappingRecord::kHolderView[1]) == 0) {
                freeSlot(kMappingTable, index);  // read by its listener after its producer had left
            }
        }
    }
    releaseHeldSegments(false);

    const uint32_t flags = message.u32(waveMessage::kFlags);
    const uint32_t kind = flags & waveMessage::kKindMask;
    const uint32_t dataLength = message.u32(waveMessage::kDataLength);
    if (dataLength != 0 && data == nullptr) {
        return kResultRefused;
    }
    int32_t slot = kEmptySlot;
    if (kind == waveMessage::kOpen) {
        slot = allocSlot(kStreamTable);
        result.setI32(streamResult::kStreamSlot, slot);
    } else {
        slot = result.i32(streamResult::kStreamSlot);
        if (!acceptedStreamSlot(slot)) {
            return kResultRefused;  // not a live stream of this process
        }
    }
    if (slot == kEmptySlot) {
        return kResultRefused;
    }
    const ByteView stream = area_.entry(kStreamTable, slot);
    if (kind == waveMessage::kOpen) {
        stream.setI32(streamRecord::kOwnerSlot, context_.ownSlot);
        stream.setI32(streamRecord::kDirection, (flags & waveMessage::kDirection0) != 0 ? 0 : 1);
        stream.setU32(streamRecord::kOpenTick, tick_());
        std::memcpy(stream.at(streamRecord::kFormat), message.at(waveMessage::kFormat),
                    streamRecord::kFormatSize);
        // The id claims the record last: one this process died filling in stays free, rather than seem a
        // stream of the process in slot 0.
        std::atomic_thread_fence(std::memory_order_release);
        stream.setU32(streamRecord::kId, newInstanceId());
        dropStaleLinks();
        for (int32_t listener = area_.highest(kListenerTable); listener >= 0; --listener) {
            linkListener(listener);
        }
    }
    const int32_t direction = stream.i32(streamRecord::kDirection);
    if (direction != 0 && direction != 1) {
        // Written by another process: the stream can reach no link, and a close still ends it.
        if (kind == waveMessage::kClose) {
            freeSlot(kStreamTable, slot);
        }
        return kResultRefused;
    }
    // Written only when it changes: the record shares a cache line with the next stream's, which another
    // producer reads on each of its messages.
    if (const int32_t callerValue = result.u16(streamResult::kCallerValue);
        stream.i32(streamRecord::kCallerValue) != callerValue) {
        stream.setI32(streamRecord::kCallerValue, callerValue);
    }
    result.setU16(streamResult::kFlags, streamResult::kNothingPending);
    result.setU16(streamResult::kFirstLimit, listenerRecord::kDefaultFirstLimit);
    result.setU16(streamResult::kSecondLimit, listenerRecord::kDefaultFirstLimit);

    for (int32_t index = area_.highest(kListenerTable); index >= 0; --index) {
        const ByteView listener = area_.entry(kListenerTable, index);
        const uint32_t listenerId = listener.u32(listenerRecord::kInstanceId);
        if (listenerId == 0) {
            continue;
        }
        const ByteView link = listenerLinkOf(listener, direction);
        if (link.i32(listenerLink::kStreamSlot) != slot ||
            (link.i32(listenerLink::kFlags) & listenerLink::kSegmentFailed) != 0) {
            continue;
        }
        const MappingPair tokens{link.u32(listenerLink::kView), link.u32(listenerLink::kHandle)};
        ByteView segment;
        if (const HeldSegment* held = heldSegment(index, direction, slot, listenerId); held != nullptr) {
            if (tokens.view == held->pair.view && tokens.handle == held->pair.handle) {
                segment = held->bytes;
            }
        } else if (tokens.view == 0 && tokens.handle == 0) {
            segment = openSegment(index, direction, slot, link);
            if (!segment) {
                continue;
            }
        }
        if (!segment) {
            // Tokens this process never handed out for this link: it is damaged and receives no more.
            closeHeldSegments(index, direction, slot);
            link.setI32(listenerLink::kFlags, link.i32(listenerLink::kFlags) | listenerLink::kSegmentFailed);
            outcome = kResultRefused;
            continue;
        }
        if (direction == 1) {
            foldListener(result, listener, segment);
        }
        const Block block = allocBlock(segment, dataLength, listenerId, staged);
        if (listener.u32(listenerRecord::kInstanceId) != listenerId) {
            // Finding a block mapping record ran a reclaim, which freed this listener (it had died) and
            // closed this process's view of its segment: there is nobody to deliver to.
            if (block) {
                abandonBlock(block);
            }
            continue;
        }
        if (block) {
            writeBlock(segment, block, message, data, dataLength);
        }
        if (mappingGuard::faultCount() != faultsSeen_) {
            noteFaults();
            const bool segmentCut = mappingGuard::faulted(segment.data());
            if (areaLost_ || segmentCut) {
                // What the block was written to was cut short: it is never shown.
                if (block) {
                    abandonBlock(block);
                }
                outcome = kResultRefused;
                if (areaLost_) {
                    break;
                }
                if (segmentCut) {
                    failSegment(index, direction, slot, link);
                }
                continue;
            }
        }
        if (!block) {
            if (!isInstanceAlive(listenerId)) {
                // A listener that died leaves its segment to fill up: it goes, and the others still get
                // the message.
                freeSlot(kListenerTable, index);
                continue;
            }
            // A listener that is alive but slow, or stopped, loses this block alone; the others still get
            // the message.
            countDroppedBlock(segment, message, dataLength);
            outcome = kResultRefused;
            continue;
        }
        publishBlock(segment, block, listenerId);
    }
    if (kind == waveMessage::kClose) {
        freeSlot(kStreamTable, slot);
    }
    return outcome;
}

void Companion::dropStaleLinks() {
    // A producer killed with -9 leaves its streams open, and its listeners linked to them, until some
    // table runs full: a stream opened afresh would reach none of them. Such a producer's record goes
    // here as a reclaim would take it, and its listeners move on to the open streams.
    std::bitset<256> checked;
    for (int32_t index = area_.highest(kListenerTable); index >= 0; --index) {
        const ByteView listener = area_.entry(kListenerTable, index);
        for (int direction = 0; direction < 2 && listener.i32(listenerRecord::kInstanceId) != 0;
             ++direction) {
            const int32_t linked = listenerLinkOf(listener, direction).i32(listenerLink::kStreamSlot);
            if (!ExchangeArea::validIndex(kStreamTable, linked)) {
                continue;
            }
            const int32_t owner = area_.entry(kStreamTable, linked).i32(streamRecord::kOwnerSlot);
            if (owner == context_.ownSlot || !ExchangeArea::validIndex(kProcessTable, owner) ||
                checked[static_cast<std::size_t>(owner)]) {
                continue;
            }
            checked[static_cast<std::size_t>(owner)] = true;
            const uint32_t ownerId = area_.entry(kProcessTable, owner).u32(processRecord::kInstanceId);
            if (ownerId != 0 && !isInstanceAlive(ownerId)) {
                freeSlot(kProcessTable, owner);
            }
        }
    }
}

ByteView Companion::openSegment(int32_t listenerIndex, int direction, int32_t slot, ByteView link) {
    const ByteView listener = area_.entry(kListenerTable, listenerIndex);
    MappingPair pair;
    // Only a segment the listener made is used: opening must never create one.
    openNamedMapping(pair, segment::kSize, listener.u32(listenerRecord::kInstanceId),
                     MappingOpen::existingOnly);
    if (pair.view != 0 && !segmentHeaderValid(view(pair.view))) {
        recordError(&error_, kSystemError, EBADMSG, "MapViewOfFile",
                    names_.mapping(segment::kSize, listener.u32(listenerRecord::kInstanceId)).c_str());
        closeNamedMapping(pair);
    }
    if (pair.view == 0) {
        writeErrorLine(error_.functionName, static_cast<uint32_t>(error_.type), error_.value);
        link.setI32(listenerLink::kFlags, link.i32(listenerLink::kFlags) | listenerLink::kSegmentFailed);
        return {};
    }
    link.setU32(listenerLink::kView, pair.view);
    link.setU32(listenerLink::kHandle, pair.handle);
    return holdSegment(listenerIndex, direction, slot, pair);
}

void Companion::foldListener(ByteView result, ByteView listener, ByteView segment) {
    const uint16_t flags = listener.u16(listenerRecord::kFlags);
    const bool limits = (flags & listenerRecord::kLimitsApply) != 0;
    uint16_t first = 10;
    if (limits) {
        first = listener.u16(listenerRecord::kFirstLimit);
        if (first == 0) {
            first = listenerRecord::kDefaultFirstLimit;
        }
    }
    result.setU16(streamResult::kFirstLimit, std::min(result.u16(streamResult::kFirstLimit), first));
    result.setU16(streamResult::kSecondLimit, std::min(result.u16(streamResult::kSecondLimit),
                                                       listener.u16(listenerRecord::kSecondLimit)));
    uint16_t resultFlags = result.u16(streamResult::kFlags);
    if (limits) {
        resultFlags |= streamResult::kLimitsApply;
    }
    if (segment.i32(segment::kPendingBlocks) > 0) {
        resultFlags &= static_cast<uint16_t>(~streamResult::kNothingPending);
    }
    if (segment.u32(segment::kUsed) > segment::kBusyUsed) {
        resultFlags |= streamResult::kSegmentBusy;
    }
    result.setU16(streamResult::kFlags, resultFlags);
}

Companion::Block Companion::allocBlock(ByteView segment, uint32_t dataLength, uint32_t listenerId,
                                       StagedBlock* staged) {
    const uint64_t used = segment.u32(segment::kUsed);
    if (used < segment::kHeaderEnd || used > segment.size()) {
        return Block::noRoom();  // the listener side broke its header: nothing can be placed safely
    }
    const uint64_t need = uint64_t{dataLength} + blockHeader::kSize;
    if (need >= segment::kOwnMappingNeed) {
        return allocMappedBlock(static_cast<uint32_t>(used), segment.size(), dataLength, listenerId, staged);
    }
    if (used + need > segment.size()) {
        return Block::noRoom();
    }
    return Block{static_cast<uint32_t>(used), static_cast<uint32_t>(need), kEmptySlot, 0};
}

Companion::Block Companion::allocMappedBlock(uint32_t offset, uint64_t segmentSize, uint32_t dataLength,
                                             uint32_t listenerId, StagedBlock* staged) {
    constexpr uint32_t need = blockHeader::kSize + blockHeader::kReferenceSize;
    if (offset + uint64_t{need} > segmentSize || staged == nullptr || !staged->ready() ||
        staged->size != dataLength) {
        if (staged != nullptr && staged->error != 0) {
            recordError(&error_, kSystemError, static_cast<uint32_t>(staged->error), "CreateFileMapping",
                        staged->name.c_str());
            writeErrorLine(error_.functionName, static_cast<uint32_t>(error_.type), error_.value);
            staged->error = 0;  // said once for the message
        }
        return Block::noRoom();
    }
    if (!mayTakeMappingRecord(listenerId)) {
        return Block::noRoom();
    }
    const int32_t slot = allocSlot(kMappingTable);
    if (slot == kEmptySlot) {
        return Block::noRoom();
    }
    const ByteView record = area_.entry(kMappingTable, slot);
    const auto mappingId = static_cast<int32_t>(newInstanceId());
    record.setI32(mappingRecord::kId, mappingId);
    record.setU32(mappingRecord::kSize, dataLength);
    // The listener is named once the block is in its segment: a record whose producer died before that
    // names nobody alive, and a reclaim frees it. The producer keeps no view of its own: the block's name
    // lasts until the record is freed.
    record.setU32(mappingRecord::kHolderId[0], context_.instanceId);
    if (const int error = linkStagedBlock(*staged, mappingId); error != 0) {
        const std::string name = names_.mapping(dataLength, static_cast<uint32_t>(mappingId));
        recordError(&error_, kSystemError, static_cast<uint32_t>(error), "CreateFileMapping", name.c_str());
        writeErrorLine(error_.functionName, static_cast<uint32_t>(error_.type), error_.value);
        freeSlot(kMappingTable, slot);
        return Block::noRoom();
    }
    faultPoints::reach("block mapping made");
    return Block{offset, need, slot, mappingId};
}

void Companion::writeBlock(ByteView segment, Block block, ByteView message, const unsigned char* data,
                           uint32_t dataLength) {
    const ByteView header = segment.sub(block.offset, block.need);
    std::memcpy(header.at(blockHeader::kCopiedFrom), message.at(blockHeader::kCopiedFrom),
                blockHeader::kSize - blockHeader::kCopiedFrom);
    if (block.inOwnMapping()) {
        // The data is in the block mapping already.
        header.setU32(blockHeader::kFlags, header.u32(blockHeader::kFlags) | blockHeader::kInOwnMapping);
        header.setU32(blockHeader::kDataLength, blockHeader::kReferenceSize);
        header.setI32(blockHeader::kSize, block.mappingId);
        header.setU32(blockHeader::kSize + 4, dataLength);
    } else if (dataLength != 0) {
        std::memcpy(header.at(blockHeader::kSize), data, dataLength);
    }
}

void Companion::publishBlock(ByteView segment, Block block, uint32_t listenerId) {
    uint32_t last = segment.u32(segment::kLastBlock);
    if (last != segment::kAnchor &&
        (last < segment::kHeaderEnd || uint64_t{last} + blockHeader::kSize > block.offset)) {
        last = segment::kAnchor;  // a last block out of range counts as an empty list
    }
    segment.setU32(block.offset + blockHeader::kNext, segment::kAnchor);
    segment.setU32(block.offset + blockHeader::kPrevious, last);
    // The block is whole before it is counted and linked: the listener side, which reads the segment
    // once it holds the lock, never sees a block this process died copying.
    std::atomic_thread_fence(std::memory_order_release);
    segment.setU32(segment::kUsed, block.offset + block.need);
    segment.setU32(last + blockHeader::kNext, block.offset);  // at the anchor this is the first-block field
    segment.setU32(segment::kLastBlock, block.offset);
    segment.setI32(segment::kPendingBlocks, countUp(segment.i32(segment::kPendingBlocks)));
    if (block.inOwnMapping()) {
        const ByteView record = area_.entry(kMappingTable, block.mappingSlot);
        if (record.i32(mappingRecord::kId) == block.mappingId) {
            record.setU32(mappingRecord::kHolderId[1], listenerId);
        }
    }
}

void Companion::abandonBlock(Block block) {
    if (!block.inOwnMapping()) {
        return;  // nothing in the segment counts it yet
    }
    if (area_.entry(kMappingTable, block.mappingSlot).i32(mappingRecord::kId) == block.mappingId) {
        freeSlot(kMappingTable, block.mappingSlot);
    }
}

void Companion::countDroppedBlock(ByteView segment, ByteView message, uint32_t dataLength) {
    segment.setI32(segment::kDroppedBlocks, countUp(segment.i32(segment::kDroppedBlocks)));
    const uint32_t rate = message.u32(waveMessage::kSamplesPerSecond);
    const uint16_t align = message.u16(waveMessage::kBlockAlign);
    if (dataLength != 0 && rate != 0 && align != 0) {
        const double seconds = static_cast<double>(dataLength) / align / rate;
        segment.setF32(segment::kDroppedSeconds,
                       static_cast<float>(segment.f32(segment::kDroppedSeconds) + seconds));
    }
}

void Companion::freeReadBlockMappings() {
    for (int32_t index = 0; index < kTables[kMappingTable].capacity; ++index) {
        const ByteView record = area_.entry(kMappingTable, index);
        if (record.i32(mappingRecord::kId) > 0 &&
            record.u32(mappingRecord::kHolderId[0]) == context_.instanceId && blockMappingDone(record)) {
            freeSlot(kMappingTable, index);
        }
    }
}

bool Companion::blockMappingDone(ByteView record) {
    return record.i32(mappingRecord::kId) > 0 && record.u32(mappingRecord::kHolderView[0]) == 0 &&
           record.u32(mappingRecord::kHolderView[1]) == 0 &&
           (record.i32(mappingRecord::kReleaseRequest) != 0 ||
            !isInstanceAlive(record.u32(mappingRecord::kHolderId[1])));
}

void Companion::releaseOwnMappingSide(int32_t index) {
    HeldLock held(mainLock_);  // already held by this thread: taking it again cannot fail
    const ByteView record = area_.entry(kMappingTable, index);
    // Nothing is closed through the tokens the record holds: this process keeps no view of its blocks, and
    // a hand-over names a segment view that no link names any more; those are closed at every message.
    record.setU32(mappingRecord::kHolderView[0], 0);
    record.setU32(mappingRecord::kHolderHandle[0], 0);
    if (record.u32(mappingRecord::kHolderView[1]) == 0) {
        freeSlot(kMappingTable, index);
    }
}

bool Companion::areaSound() {
    if (!areaLost_ && mappingGuard::faultCount() != faultsSeen_) {
        noteFaults();
    }
    if (areaLost_) {
        writeErrorLine("MapViewOfFile", kSystemError, EFAULT);
    }
    return !areaLost_;
}

void Companion::noteFaults() {
    faultsSeen_ = mappingGuard::faultCount();
    if (!areaLost_ &&
        (mappingGuard::faulted(area_.data()) || mappingGuard::faulted(view(context_.mainLock.view).data()))) {
        areaLost_ = true;
        recordError(&error_, kSystemError, EFAULT, "MapViewOfFile", names_.mapping(area::kSize, 0).c_str());
    }
}

}  // namespace sonaux
