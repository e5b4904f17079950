// Feeds arbitrary bytes to the decoder of the time clock's event pages: each of the 32 slots of a 256-byte
// page (missing bytes read as erased) that is not empty becomes a row and its list sentence. Every field
// a slot gives must lie in its range, and a decoded row must encode to a slot that decodes to it again
// (but for the offset of a time of day, which a slot does not store).
#include "clock_event_list.h"
#include "clock_event_record.h"
#include "clock_memory_map.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace kestal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace clock_memory;
    uint8_t page[kPageBytes];
    std::fill(std::begin(page), std::end(page), kEmptyByte);
    std::copy(data, data + std::min<size_t>(size, kPageBytes), page);
    QList<EventRow> rows;
    for (int slot = 0; slot < kSlotsPerPage; ++slot) {
        const uint8_t* bytes = page + eventSlotOffsetInPage(slot);
        if (isEmptyEventSlot(bytes))
            continue;
        const DecodedEvent event = decodeEvent(bytes);
        for (int i = 0; i < kEventFieldCount; ++i) {
            if (event.values[i] && !isEventValueInRange(static_cast<EventField>(i), *event.values[i]))
                std::abort();
        }
        EventRow row;
        applyDecodedEvent(row, event);
        if (firstEventFieldOutOfRange(row))
            std::abort();
        const ClockEventRecord again = encodeEvent(row);
        EventRow back = row;
        applyDecodedEvent(back, decodeEvent(again.data()));
        // A time of day stores no offset (a slot can still carry one).
        const bool timeOfDay = row.value(EventField::Trigger) == kTriggerTime;
        for (int i = 0; i < kEventFieldCount; ++i) {
            const auto field = static_cast<EventField>(i);
            if (back.value(field) != row.value(field) && !(timeOfDay && field == EventField::DDOffset))
                std::abort();
        }
        rows.append(row);
    }
    const EventList list = buildEventList(rows, std::nullopt);
    if (list.lines.size() != rows.size())
        std::abort();
    for (const QString& line : list.lines) {
        if (line.isEmpty())
            std::abort();
    }
    return 0;
}
