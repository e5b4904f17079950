#include <algorithm>

#include "companion.h"

namespace sonaux {

using namespace layout;

void Companion::holdSegment(int32_t listenerIndex, int direction, int32_t streamSlot, MappingPair pair) {
    const uint32_t listenerId = area_.entry(kListenerTable, listenerIndex).u32(listenerRecord::kInstanceId);
    heldSegments_.push_back({listenerIndex, direction, listenerId, streamSlot, pair});
}

bool Companion::segmentStillLinked(const HeldSegment& held) const {
    const ByteView listener = area_.entry(kListenerTable, held.listenerIndex);
    const ByteView link = listener.sub(listenerRecord::kLinks + held.direction * listenerRecord::kLinkSize,
                                       listenerRecord::kLinkSize);
    const ByteView stream = area_.entry(kStreamTable, held.streamSlot);
    return listener.u32(listenerRecord::kInstanceId) == held.listenerId &&
           link.i32(listenerLink::kStreamSlot) == held.streamSlot &&
           link.u32(listenerLink::kView) == held.pair.view && stream.i32(streamRecord::kId) != 0 &&
           stream.i32(streamRecord::kOwnerSlot) == context_.ownSlot;
}

void Companion::releaseHeldSegments(bool all) {
    // A link taken off one of our streams by another process may leave no hand-over record (its table can
    // be full); whatever no link names any more is closed here.
    auto released = std::remove_if(heldSegments_.begin(), heldSegments_.end(), [&](HeldSegment& held) {
        if (!all && segmentStillLinked(held)) {
            return false;
        }
        closeNamedMapping(held.pair);
        return true;
    });
    heldSegments_.erase(released, heldSegments_.end());
}

}  // namespace sonaux
