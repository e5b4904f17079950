/*
 * Keeps this process's own list of the listener segments it has mapped, so that closing never
 * depends on tokens in shared memory. A segment is added when mapped, found again by listener,
 * direction and stream, and closed when its link is taken off, when it fails, or when a sweep
 * finds that the link no longer matches.
 */
#include <algorithm>
#include <cerrno>

#include "companion.h"

namespace sonaux {

using namespace layout;

// The listener's id is stored with its index, so a later listener in the same slot is not mistaken
// for this one. The returned bytes are usable only until the holding is closed.
ByteView Companion::holdSegment(int32_t listenerIndex, int direction, int32_t streamSlot, MappingPair pair) {
    const uint32_t listenerId = area_.entry(kListenerTable, listenerIndex).u32(listenerRecord::kInstanceId);
    const ByteView bytes = view(pair.view);
    heldSegments_.push_back({listenerIndex, direction, listenerId, streamSlot, pair, bytes});
    return bytes;
}

// Returns a pointer into the list, so do not keep it across adding or closing a holding.
Companion::HeldSegment* Companion::heldSegment(int32_t listenerIndex, int direction, int32_t streamSlot,
                                               uint32_t listenerId) {
    for (HeldSegment& held : heldSegments_) {
        if (held.listenerIndex == listenerIndex && held.direction == direction &&
            held.streamSlot == streamSlot && held.listenerId == listenerId) {
            return &held;
        }
    }
    return nullptr;
}

// The listener id is deliberately not compared: holdings left from an earlier listener in this
// slot are closed too. std::remove_if calls the predicate once per element, so each pair is closed
// once.
void Companion::closeHeldSegments(int32_t listenerIndex, int direction, int32_t streamSlot) {
    auto closed = std::remove_if(heldSegments_.begin(), heldSegments_.end(), [&](HeldSegment& held) {
        if (held.listenerIndex != listenerIndex || held.direction != direction ||
            held.streamSlot != streamSlot) {
            return false;
        }
        closeNamedMapping(held.pair);
        return true;
    });
    heldSegments_.erase(closed, heldSegments_.end());
}

void Companion::failSegment(int32_t listenerIndex, int direction, int32_t streamSlot, ByteView link) {
    const uint32_t listenerId = area_.entry(kListenerTable, listenerIndex).u32(listenerRecord::kInstanceId);
    recordError(&error_, kSystemError, EFAULT, "MapViewOfFile",
                names_.mapping(segment::kSize, listenerId).c_str());
    writeErrorLine("MapViewOfFile", kSystemError, EFAULT);
    closeHeldSegments(listenerIndex, direction, streamSlot);
    // The stream slot is left in the link, so linkListener does not pick a stream for it again.
    link.setI32(listenerLink::kFlags, link.i32(listenerLink::kFlags) | listenerLink::kSegmentFailed);
    link.setU32(listenerLink::kView, 0);
    link.setU32(listenerLink::kHandle, 0);
}

// Slots are reused, so the indexes alone prove nothing. The id exposes a new listener, and the
// view token a new link to the same stream, because linking zeroes it.
bool Companion::segmentStillLinked(const HeldSegment& held) const {
    const ByteView listener = area_.entry(kListenerTable, held.listenerIndex);
    const ByteView link = listenerLinkOf(listener, held.direction);
    const ByteView stream = area_.entry(kStreamTable, held.streamSlot);
    return listener.u32(listenerRecord::kInstanceId) == held.listenerId &&
           link.i32(listenerLink::kStreamSlot) == held.streamSlot &&
           link.u32(listenerLink::kView) == held.pair.view && stream.i32(streamRecord::kId) != 0 &&
           stream.i32(streamRecord::kOwnerSlot) == context_.ownSlot;
}

void Companion::releaseHeldSegments(bool all) {
    // A link taken off one of our streams by another process may leave no hand-over record (its table can
    // be full), and a hand-over record's tokens are never used: whatever no link names any more is closed
    // here.
    auto released = std::remove_if(heldSegments_.begin(), heldSegments_.end(), [&](HeldSegment& held) {
        // With `all` set, the shared area is not read at all.
        if (!all && segmentStillLinked(held)) {
            return false;
        }
        closeNamedMapping(held.pair);
        return true;
    });
    heldSegments_.erase(released, heldSegments_.end());
}

}  // namespace sonaux
