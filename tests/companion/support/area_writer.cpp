/*
 * Forges table entries straight in the shared area, keeping the table's in-use count and highest
 * index in step with them.
 */
#include "area_writer.h"

namespace sonaux::test {

using namespace layout;

ByteView putEntry(Companion& companion, int table, int32_t index, uint32_t id) {
    const ExchangeArea area = companion.area();
    const ByteView entry = area.entry(table, index);
    // Tested before the wipe below: a first word of 0 marks a free entry, and only filling one
    // raises the count. Overwriting a taken entry leaves the count alone.
    if (entry.i32(0) == 0) {
        area.setInUse(table, area.inUse(table) + 1);
    }
    entry.fill(0, entry.size(), 0);
    entry.setU32(0, id);
    if (area.highest(table) < index) {
        area.setHighest(table, index);
    }
    return entry;
}

void fillProcessTable(Companion& companion, uint32_t id) {
    for (int32_t index = 0; index < kTables[kProcessTable].capacity; ++index) {
        if (companion.area().entry(kProcessTable, index).i32(0) == 0) {
            putEntry(companion, kProcessTable, index, id);
        }
    }
}

ByteView putStream(Companion& companion, int32_t slot, int32_t owner, int32_t direction, uint32_t openTick) {
    // The id is derived from the slot, so slot 3 gets 0x103, and is never zero for slots from 0
    // up. Fields not set here stay zero.
    const ByteView stream = putEntry(companion, kStreamTable, slot, 0x100 + static_cast<uint32_t>(slot));
    stream.setI32(streamRecord::kOwnerSlot, owner);
    stream.setI32(streamRecord::kDirection, direction);
    stream.setU32(streamRecord::kOpenTick, openTick);
    return stream;
}

}  // namespace sonaux::test
