// Feeds arbitrary bytes to the decoder of the time clock's holiday pages (missing bytes read as
// erased): a page always lists 32 lines, "Empty" exactly for the entries that are not recorded, and a
// page label exactly when its first entry is recorded.
#include "clock_memory_map.h"
#include "holiday_record.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace kestal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace clock_memory;
    uint8_t page[kPageBytes];
    std::fill(std::begin(page), std::end(page), kEmptyByte);
    std::copy(data, data + std::min<size_t>(size, kPageBytes), page);
    const QStringList lines = holidayPageLines(page);
    if (lines.size() != kHolidayEntriesPerPage)
        std::abort();
    for (int entry = 0; entry < kHolidayEntriesPerPage; ++entry) {
        const bool recorded = (page[entry * kSlotBytes] & 3) == 1;
        if (lines[entry].isEmpty() || (lines[entry] == kEmptyHolidayEntry) == recorded)
            std::abort();
    }
    if (holidayEntryLabel(page).has_value() != ((page[0] & 3) == 1))
        std::abort();
    return 0;
}
