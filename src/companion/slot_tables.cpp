#include <cstring>

#include "companion.h"
#include "platform/named_objects.h"

namespace sonaux {

using namespace layout;

int32_t Companion::allocSlot(int table) {
    const int32_t capacity = kTables[table].capacity;
    int32_t inUse = area_.inUse(table);
    if (inUse == capacity) {
        reclaimDeadEntries();
        inUse = area_.inUse(table);
        if (inUse == capacity) {
            return kEmptySlot;  // full
        }
    }
    if (inUse < 0 || inUse >= capacity) {
        return kEmptySlot;  // a count another process spoilt
    }
    if (const int32_t index = takeFreeEntry(table, inUse); index != kEmptySlot) {
        return index;
    }
    // The count said there was room but no entry was free: another process wrote entries without counting
    // them. The count is made to agree with the entries, and the entries of dead processes go, as a full
    // table's would; else such entries would keep the table full for good.
    recountInUse(table);
    reclaimDeadEntries();
    return takeFreeEntry(table, area_.inUse(table));
}

int32_t Companion::takeFreeEntry(int table, int32_t inUse) {
    const int32_t capacity = kTables[table].capacity;
    if (inUse < 0 || inUse >= capacity) {
        return kEmptySlot;
    }
    for (int32_t index = 0; index < capacity; ++index) {
        const ByteView entry = area_.entry(table, index);
        if (entry.i32(0) != 0) {
            continue;
        }
        area_.setInUse(table, inUse + 1);
        if (area_.highest(table) < index) {
            area_.setHighest(table, index);
        }
        entry.fill(0, entry.size(), 0);
        return index;
    }
    return kEmptySlot;
}

void Companion::recountInUse(int table) {
    int32_t inUse = 0;
    for (int32_t index = 0; index < kTables[table].capacity; ++index) {
        if (area_.entry(table, index).i32(0) != 0) {
            ++inUse;
            if (area_.highest(table) < index) {
                area_.setHighest(table, index);
            }
        }
    }
    area_.setInUse(table, inUse);
}

void Companion::freeSlot(int table, int32_t index) {
    if (!ExchangeArea::validIndex(table, index)) {
        return;
    }
    const ByteView entry = area_.entry(table, index);
    if (entry.i32(0) == 0) {
        return;  // already free: releasing it again would spoil the in-use count
    }
    switch (table) {
        case kProcessTable:
            if (entry.u32(processRecord::kInstanceId) != context_.instanceId) {
                // Another process's record goes only once it has died: its views went with it, so its
                // links are taken off with no hand-over record for it to close them, and what it left of a
                // large block it was writing goes.
                entry.setU32(processRecord::kInstanceId, 0);
                if (ensureFolder() == 0) {
                    FolderGuard guard(folder_);
                    removeDeadBlockStagings();
                }
            }
            for (int32_t stream = area_.highest(kStreamTable); stream >= 0; --stream) {
                const ByteView record = area_.entry(kStreamTable, stream);
                if (record.i32(streamRecord::kId) != 0 && record.i32(streamRecord::kOwnerSlot) == index) {
                    freeSlot(kStreamTable, stream);
                }
            }
            break;
        case kListenerTable:
            for (int direction = 0; direction < 2; ++direction) {
                const std::size_t link = listenerRecord::kLinks + direction * listenerRecord::kLinkSize;
                unlinkListener(index, entry.i32(link + listenerLink::kStreamSlot));
            }
            for (std::size_t k = 0; k < area::kDemandCounterCount; ++k) {
                const std::size_t counter = area::kDemandCounters + 4 * k;
                area_.setU32(counter, area_.u32(counter) - entry.u32(listenerRecord::kContributions + 4 * k));
            }
            // A listener that died leaves its segment; it goes unless someone still has it open (whoever
            // closes it last then removes it).
            if (ensureFolder() == 0) {
                unlinkedFiles_.add([&](std::vector<int>& files) {
                    named::removeUnheld(
                        folder_, names_.mapping(segment::kSize, entry.u32(listenerRecord::kInstanceId)),
                        &files);
                });
            }
            if (const uint32_t listenerId = entry.u32(listenerRecord::kInstanceId);
                !isInstanceAlive(listenerId)) {
                releaseBlockMappingsOf(listenerId);
            }
            break;
        case kStreamTable:
            entry.setI32(streamRecord::kFlags, entry.i32(streamRecord::kFlags) | streamRecord::kClosed);
            for (int32_t listener = area_.highest(kListenerTable); listener >= 0; --listener) {
                unlinkListener(listener, index);
                linkListener(listener);
            }
            break;
        case kMappingTable:
            removeBlockMappingName(entry);
            break;
        default:
            break;
    }
    entry.setI32(0, 0);
    area_.setInUse(table, countDown(area_.inUse(table)));
}

void Companion::removeBlockMappingName(ByteView record) {
    // Names outlive their holders here; a block mapping's name goes with its record. A hand-over record
    // names a listener's segment, which is not ours to remove.
    const int32_t id = record.i32(mappingRecord::kId);
    if (id > 0 && ensureFolder() == 0) {
        const std::string name = names_.mapping(record.u32(mappingRecord::kSize), static_cast<uint32_t>(id));
        // With the main lock held: the file is closed, and its memory given back, once the lock is let go.
        unlinkedFiles_.add([&](std::vector<int>& files) {
            named::removeKeepingOpen(folder_, name, files);
            // A producer of another version that died making the mapping left it, at its full size, under
            // its staging name: no other maker ever comes to that name.
            named::removeKeepingOpen(folder_, named::stagingName(name), files);
        });
    }
}

void Companion::reclaimDeadEntries() {
    if (reclaimGuard_.fetch_add(1) + 1 > 1) {
        reclaimGuard_.fetch_sub(1);
        return;
    }
    for (int table = 0; table < static_cast<int>(area::kTableCount); ++table) {
        for (int32_t index = 0; index <= area_.highest(table); ++index) {
            const ByteView entry = area_.entry(table, index);
            if (entry.i32(0) == 0) {
                continue;
            }
            switch (table) {
                case kProcessTable:
                case kListenerTable:
                    if (!isInstanceAlive(entry.u32(0))) {
                        freeSlot(table, index);
                    }
                    break;
                case kStreamTable: {
                    const int32_t owner = entry.i32(streamRecord::kOwnerSlot);
                    if (!ExchangeArea::validIndex(kProcessTable, owner) ||
                        area_.entry(kProcessTable, owner).i32(processRecord::kInstanceId) == 0) {
                        freeSlot(table, index);
                    }
                    break;
                }
                case kMappingTable:
                    for (int holder = 0; holder < 2; ++holder) {
                        if (entry.u32(mappingRecord::kHolderView[holder]) != 0 &&
                            !isInstanceAlive(entry.u32(mappingRecord::kHolderId[holder]))) {
                            entry.setU32(mappingRecord::kHolderView[holder], 0);
                            entry.setU32(mappingRecord::kHolderHandle[holder], 0);
                        }
                    }
                    releaseUnreadBlockMapping(entry);
                    // A block mapping whose producer has gone still holds a block its listener may not
                    // have read: the record goes once the listener has released it, or has died.
                    if (entry.i32(mappingRecord::kId) > 0
                            ? blockMappingDone(entry)
                            : entry.u32(mappingRecord::kHolderView[0]) == 0 &&
                                  entry.u32(mappingRecord::kHolderView[1]) == 0) {
                        freeSlot(table, index);
                    }
                    break;
                default:
                    break;
            }
        }
    }
    reclaimGuard_.fetch_sub(1);
}

void Companion::releaseBlockMappingsOf(uint32_t listenerId) {
    // A listener that died reads none of its blocks: their records and files go with it, not once some
    // table runs full, or they would take the share of the listeners that live.
    for (int32_t index = 0; index < kTables[kMappingTable].capacity; ++index) {
        const ByteView record = area_.entry(kMappingTable, index);
        if (record.i32(mappingRecord::kId) <= 0 || record.u32(mappingRecord::kHolderId[1]) != listenerId) {
            continue;
        }
        record.setU32(mappingRecord::kHolderView[1], 0);
        record.setU32(mappingRecord::kHolderHandle[1], 0);
        if (record.u32(mappingRecord::kHolderView[0]) != 0) {
            // A producer that kept a view of its block lets go of it first: this one now, another at its
            // next message, which then frees the record.
            if (record.u32(mappingRecord::kHolderId[0]) != context_.instanceId) {
                record.setI32(mappingRecord::kReleaseRequest, 1);
                continue;
            }
            record.setU32(mappingRecord::kHolderView[0], 0);
            record.setU32(mappingRecord::kHolderHandle[0], 0);
        }
        freeSlot(kMappingTable, index);
    }
}

void Companion::releaseUnreadBlockMapping(ByteView record) {
    // A listener that died before it released its block mappings would keep the four records taken for
    // good, and no listener could get a large block again: its producer lets go of them.
    const int32_t id = record.i32(mappingRecord::kId);
    if (id <= 0 || record.u32(mappingRecord::kHolderView[0]) == 0 ||
        isInstanceAlive(record.u32(mappingRecord::kHolderId[1]))) {
        return;
    }
    if (record.u32(mappingRecord::kHolderId[0]) == context_.instanceId) {
        record.setU32(mappingRecord::kHolderView[0], 0);
        record.setU32(mappingRecord::kHolderHandle[0], 0);
    } else {
        record.setI32(mappingRecord::kReleaseRequest, 1);  // done at that producer's next message
    }
}

void Companion::repairAfterDeadHolder() {
    if (!area_) {
        return;
    }
    // The dead holder may have stopped between an entry and its table's counts: the counts are made to
    // agree with the entries again, then the dead processes' entries go as a full table would reclaim them.
    for (int table = 0; table < static_cast<int>(area::kTableCount); ++table) {
        recountInUse(table);
    }
    reclaimDeadEntries();
}

bool Companion::isInstanceAlive(uint32_t instanceId) {
    if (instanceId == context_.instanceId && context_.livenessMarker != 0) {
        return true;
    }
    if (ensureFolder() != 0) {
        return true;  // cannot tell: never judge a process dead on a guess
    }
    return named::markerHeld(folder_, names_.livenessMarker(instanceId));
}

}  // namespace sonaux
