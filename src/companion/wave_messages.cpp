#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

#include "companion.h"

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
    if (record.i32(statusRecord::kActivity) == 0 && kind != waveMessage::kOpen &&
        kind != waveMessage::kClose) {
        endCall();
        return kResultDone;  // nobody listens
    }
    int32_t result = kResultDone;
    if (HeldLock held(mainLock_); !held) {
        writeErrorLine("WaitForSingleObject", kSystemError, ENOTRECOVERABLE);
        result = kResultRefused;
    } else {
        result = handleMessage(ByteView(streamResult, streamResult::kSize),
                               ByteView(const_cast<unsigned char*>(message), waveMessage::kSize), data);
        record.setI32(statusRecord::kActivity, activityStatus());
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

int32_t Companion::handleMessage(ByteView result, ByteView message, const unsigned char* data) {
    int32_t outcome = kResultDone;
    if (area_.inUse(kMappingTable) != 0) {
        for (int32_t index = area_.highest(kMappingTable); index >= 0; --index) {
            const ByteView mapping = area_.entry(kMappingTable, index);
            if (mapping.i32(mappingRecord::kId) != 0 &&
                mapping.u32(mappingRecord::kHolderId[0]) == context_.instanceId &&
                mapping.i32(mappingRecord::kReleaseRequest) != 0 &&
                mapping.u32(mappingRecord::kHolderView[0]) != 0) {
                releaseOwnMappingSide(index);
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
        stream.setU32(streamRecord::kId, newInstanceId());
        stream.setI32(streamRecord::kOwnerSlot, context_.ownSlot);
        stream.setI32(streamRecord::kDirection, (flags & waveMessage::kDirection0) != 0 ? 0 : 1);
        stream.setU32(streamRecord::kOpenTick, tick_());
        std::memcpy(stream.at(streamRecord::kFormat), message.at(waveMessage::kFormat),
                    streamRecord::kFormatSize);
        for (int32_t listener = area_.highest(kListenerTable); listener >= 0; --listener) {
            linkListener(listener);
        }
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

    const int direction = stream.i32(streamRecord::kDirection);
    for (int32_t index = area_.highest(kListenerTable); index >= 0; --index) {
        const ByteView listener = area_.entry(kListenerTable, index);
        if (listener.i32(listenerRecord::kInstanceId) == 0) {
            continue;
        }
        const ByteView link = listenerLinkOf(listener, direction);
        if (link.i32(listenerLink::kStreamSlot) != slot ||
            (link.i32(listenerLink::kFlags) & listenerLink::kSegmentFailed) != 0) {
            continue;
        }
        ByteView segment = view(link.u32(listenerLink::kView));
        if (!segment) {
            segment = openSegment(index, direction, slot, link);
            if (!segment) {
                continue;
            }
        }
        if (direction == 1) {
            foldListener(result, listener, segment);
        }
        const auto block = allocBlock(segment, dataLength, listener.u32(listenerRecord::kInstanceId));
        if (!block) {
            segment.setI32(segment::kDroppedBlocks, segment.i32(segment::kDroppedBlocks) + 1);
            const uint32_t rate = message.u32(waveMessage::kSamplesPerSecond);
            const uint16_t align = message.u16(waveMessage::kBlockAlign);
            if (dataLength != 0 && rate != 0 && align != 0) {
                const double seconds = static_cast<double>(dataLength) / align / rate;
                segment.setF32(segment::kDroppedSeconds,
                               static_cast<float>(segment.f32(segment::kDroppedSeconds) + seconds));
            }
            outcome = kResultRefused;
            break;  // the listeners after this one do not get the message either
        }
        std::memcpy(block->header + blockHeader::kCopiedFrom, message.at(blockHeader::kCopiedFrom),
                    blockHeader::kSize - blockHeader::kCopiedFrom);
        if (block->ownMapping) {
            const ByteView header(block->header, blockHeader::kSize);
            header.setU32(blockHeader::kFlags, header.u32(blockHeader::kFlags) | blockHeader::kInOwnMapping);
            header.setU32(blockHeader::kDataLength, blockHeader::kReferenceSize);
        }
        if (dataLength != 0) {
            std::memcpy(block->data, data, dataLength);
        }
    }
    if (kind == waveMessage::kClose) {
        freeSlot(kStreamTable, slot);
    }
    return outcome;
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
    holdSegment(listenerIndex, direction, slot, pair);
    return view(pair.view);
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

std::optional<Companion::Block> Companion::allocBlock(ByteView segment, uint32_t dataLength,
                                                      uint32_t listenerId) {
    const uint64_t used = segment.u32(segment::kUsed);
    if (used < segment::kHeaderEnd || used > segment.size()) {
        return std::nullopt;  // the listener side broke its header: nothing can be placed safely
    }
    uint64_t need = uint64_t{dataLength} + blockHeader::kSize;
    const bool ownMapping = need >= segment::kOwnMappingNeed;
    unsigned char* dataAddress = nullptr;
    int32_t mappingId = 0;
    if (!ownMapping) {
        if (used + need > segment.size()) {
            return std::nullopt;
        }
    } else {
        need = blockHeader::kSize + blockHeader::kReferenceSize;
        if (used + need > segment.size() ||
            dataLength > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
            return std::nullopt;
        }
        const int32_t slot = allocSlot(kMappingTable);
        if (slot == kEmptySlot) {
            return std::nullopt;
        }
        const ByteView record = area_.entry(kMappingTable, slot);
        mappingId = static_cast<int32_t>(newInstanceId());
        record.setI32(mappingRecord::kId, mappingId);
        record.setU32(mappingRecord::kSize, dataLength);
        record.setU32(mappingRecord::kHolderId[0], context_.instanceId);
        record.setU32(mappingRecord::kHolderId[1], listenerId);
        MappingPair pair;
        openNamedMapping(pair, dataLength, static_cast<uint32_t>(mappingId));
        if (pair.view == 0) {
            writeErrorLine(error_.functionName, static_cast<uint32_t>(error_.type), error_.value);
            freeSlot(kMappingTable, slot);
            return std::nullopt;
        }
        record.setU32(mappingRecord::kHolderView[0], pair.view);
        record.setU32(mappingRecord::kHolderHandle[0], pair.handle);
        dataAddress = view(pair.view).data();
    }
    const uint32_t offset = static_cast<uint32_t>(used);
    segment.setU32(segment::kUsed, static_cast<uint32_t>(used + need));
    segment.setI32(segment::kPendingBlocks, segment.i32(segment::kPendingBlocks) + 1);
    segment.fill(offset, blockHeader::kSize, 0);
    uint32_t last = segment.u32(segment::kLastBlock);
    if (last != segment::kAnchor && (last < segment::kHeaderEnd || last + blockHeader::kSize > offset)) {
        last = segment::kAnchor;  // a last block out of range counts as an empty list
    }
    segment.setU32(offset + blockHeader::kNext, segment::kAnchor);
    segment.setU32(offset + blockHeader::kPrevious, last);
    segment.setU32(segment::kLastBlock, offset);
    segment.setU32(last + blockHeader::kNext, offset);  // at the anchor this is the first-block field
    unsigned char* header = segment.at(offset);
    if (ownMapping) {
        segment.setI32(offset + blockHeader::kSize, mappingId);
        segment.setU32(offset + blockHeader::kSize + 4, dataLength);
    } else {
        dataAddress = header + blockHeader::kSize;
    }
    return Block{header, dataAddress, ownMapping};
}

void Companion::releaseOwnMappingSide(int32_t index) {
    HeldLock held(mainLock_);  // already held by this thread: taking it again cannot fail
    const ByteView record = area_.entry(kMappingTable, index);
    MappingPair pair{record.u32(mappingRecord::kHolderView[0]), record.u32(mappingRecord::kHolderHandle[0])};
    closeNamedMapping(pair);
    record.setU32(mappingRecord::kHolderView[0], 0);
    record.setU32(mappingRecord::kHolderHandle[0], 0);
    if (record.u32(mappingRecord::kHolderView[1]) == 0) {
        freeSlot(kMappingTable, index);
    }
}

}  // namespace sonaux
