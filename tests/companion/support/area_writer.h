#pragma once

#include <cstdint>

#include "companion.h"

namespace sonaux::test {

// Writes table entries directly, as another process of the recorder could. Call with the main lock held.
ByteView putEntry(Companion& companion, int table, int32_t index, uint32_t id);
// Fills every free entry of table 0 with records of `id` (a live process).
void fillProcessTable(Companion& companion, uint32_t id);
// A stream record owned by the process in table-0 slot `owner`.
ByteView putStream(Companion& companion, int32_t slot, int32_t owner, int32_t direction, uint32_t openTick);

}  // namespace sonaux::test
