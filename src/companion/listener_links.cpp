/*
 * Connects listeners to streams and takes them apart again. Linking gives each wanted, free
 * direction of a listener the earliest opened stream that passes its filters; unlinking empties
 * the link and sees to it that the stream's owner closes its view of the segment. Both keep the
 * area's link count in step, and both check slots and directions read from shared records before
 * relying on them.
 */
#include "companion.h"
#include "excluded_programs.h"
#include "platform/ascii.h"

namespace sonaux {

using namespace layout;

namespace {

std::string_view programName(ByteView listener) {
    const char* name = reinterpret_cast<const char*>(listener.at(listenerRecord::kProgramName));
    const std::size_t length = strnlen(name, listenerRecord::kProgramNameSize);
    // A name that fills all 256 bytes has no NUL and counts as empty.
    return length == listenerRecord::kProgramNameSize ? std::string_view() : std::string_view(name, length);
}

}  // namespace

// Existing links are left alone, so calling this again only fills directions that have no stream.
void Companion::linkListener(int32_t listenerIndex) {
    if (!ExchangeArea::validIndex(kListenerTable, listenerIndex)) {
        return;
    }
    const ByteView listener = area_.entry(kListenerTable, listenerIndex);
    const uint16_t flags = listener.u16(listenerRecord::kFlags);
    if (listener.i32(listenerRecord::kInstanceId) == 0 || (flags & listenerRecord::kInactive) != 0) {
        return;
    }
    for (int direction = 0; direction < 2; ++direction) {
        const ByteView link = listenerLinkOf(listener, direction);
        const int32_t linked = link.i32(listenerLink::kStreamSlot);
        // A slot out of range counts as no stream.
        const bool hasStream = linked != kEmptySlot && ExchangeArea::validIndex(kStreamTable, linked);
        if ((flags & (listenerRecord::kWantsDirection0 << direction)) == 0 || hasStream) {
            continue;
        }
        int32_t best = kEmptySlot;
        uint32_t bestTick = 0;
        // With no slot ever taken, the highest index is -1 and the loop does not run.
        for (int32_t slot = area_.highest(kStreamTable); slot >= 0; --slot) {
            const ByteView stream = area_.entry(kStreamTable, slot);
            if (stream.i32(streamRecord::kId) == 0 ||
                (stream.i32(streamRecord::kFlags) & streamRecord::kClosed) != 0 ||
                stream.i32(streamRecord::kDirection) != direction) {
                continue;
            }
            const uint32_t openTick = stream.u32(streamRecord::kOpenTick);
            // The signed difference keeps the order across a tick wrap: start 0xFFFFFFF0 and open
            // 5 give 21, so the stream counts as opened later. This holds while the two are less
            // than 2^31 ticks apart.
            if ((flags & listenerRecord::kOnlyAfterStart) != 0 &&
                static_cast<int32_t>(openTick - listener.u32(listenerRecord::kStartTick)) < 0) {
                continue;
            }
            const int32_t owner = stream.i32(streamRecord::kOwnerSlot);
            // An owner slot out of range gives an empty name, which the excluded list never
            // matches.
            const std::string_view fileName = ExchangeArea::validIndex(kProcessTable, owner)
                                                  ? processFileName(area_.entry(kProcessTable, owner))
                                                  : std::string_view();
            if ((flags & listenerRecord::kOnlyNamedProgram) != 0 &&
                !equalsIgnoringCase(fileName, programName(listener))) {
                continue;
            }
            if (isExcludedProgram(area_.excludedPrograms(), fileName)) {
                continue;
            }
            // Keeps the earliest opening. On equal ticks the stream found first stays, which is
            // the one in the higher slot because the scan runs downwards.
            if (best != kEmptySlot && static_cast<int32_t>(openTick - bestTick) >= 0) {
                continue;
            }
            best = slot;
            bestTick = openTick;
        }
        // Clears the tokens and failure flag of an earlier link. The slot must be written
        // afterwards, since the zero left here would name stream slot 0.
        link.fill(0, link.size(), 0);
        link.setI32(listenerLink::kStreamSlot, best);
        if (best != kEmptySlot) {
            area_.setI32(area::kLinkCount, countUp(area_.i32(area::kLinkCount)));
        }
    }
}

// Both records must still be in use, so call this before the stream's or listener's id is cleared.
void Companion::unlinkListener(int32_t listenerIndex, int32_t streamSlot) {
    if (!ExchangeArea::validIndex(kListenerTable, listenerIndex) ||
        !ExchangeArea::validIndex(kStreamTable, streamSlot)) {
        return;
    }
    const ByteView listener = area_.entry(kListenerTable, listenerIndex);
    const ByteView stream = area_.entry(kStreamTable, streamSlot);
    if (listener.i32(listenerRecord::kInstanceId) == 0 || stream.i32(streamRecord::kId) == 0) {
        return;
    }
    const int32_t direction = stream.i32(streamRecord::kDirection);
    if (direction == 0 || direction == 1) {
        takeLinkOff(listenerIndex, direction, streamSlot);
        return;
    }
    // A direction another process wrote: whichever link names the stream is taken off, or it would stay
    // linked to the slot after the stream has gone.
    for (int linked = 0; linked < 2; ++linked) {
        takeLinkOff(listenerIndex, linked, streamSlot);
    }
}

// What happens to the view depends on the stream's owner: this process closes its own at once,
// another live process is asked through a mapping record, and for an owner that is gone only the
// link is emptied.
void Companion::takeLinkOff(int32_t listenerIndex, int direction, int32_t streamSlot) {
    const ByteView link = listenerLinkOf(area_.entry(kListenerTable, listenerIndex), direction);
    // Makes a repeated call harmless: a link already emptied or moved to another stream is left as
    // it is, and the link count is not lowered twice.
    if (link.i32(listenerLink::kStreamSlot) != streamSlot) {
        return;
    }
    const int32_t owner = area_.entry(kStreamTable, streamSlot).i32(streamRecord::kOwnerSlot);
    if (owner == context_.ownSlot && registered()) {
        // The view this process opened for the link, whatever tokens another process left in it.
        closeHeldSegments(listenerIndex, direction, streamSlot);
        link.setU32(listenerLink::kView, 0);
        link.setU32(listenerLink::kHandle, 0);
    } else if (ExchangeArea::validIndex(kProcessTable, owner) &&
               area_.entry(kProcessTable, owner).i32(processRecord::kInstanceId) != 0) {
        // The owner closes its view of the segment at its next message.
        const int32_t slot = allocSlot(kMappingTable);
        // The table has only four entries. When it is full the request is dropped, and the owner's
        // releaseHeldSegments finds the broken link instead.
        if (slot != kEmptySlot) {
            const ByteView record = area_.entry(kMappingTable, slot);
            record.setI32(mappingRecord::kId, mappingRecord::kHandOverId);
            record.setI32(mappingRecord::kReleaseRequest, 1);
            // The owner is named by instance id rather than by slot, because the slot can pass to
            // another process before the request is read.
            record.setU32(mappingRecord::kHolderId[0],
                          area_.entry(kProcessTable, owner).u32(processRecord::kInstanceId));
            record.setU32(mappingRecord::kHolderView[0], link.u32(listenerLink::kView));
            record.setU32(mappingRecord::kHolderHandle[0], link.u32(listenerLink::kHandle));
        }
    }
    // Emptied last, after the tokens have been copied or cleared.
    link.setI32(listenerLink::kStreamSlot, kEmptySlot);
    area_.setI32(area::kLinkCount, countDown(area_.i32(area::kLinkCount)));
}

}  // namespace sonaux
