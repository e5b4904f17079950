// Feeds any text to the reading of the stored holiday mask. The mask read must write back as 256
// upper-case hex digits that read as the same mask, and a text whose last 256 characters are all hex
// digits must come back as those digits.
#include "holiday_room_mask.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace kestal;

namespace {

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c.toUpper() >= u'A' && c.toUpper() <= u'F');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const HolidayRoomMask mask = HolidayRoomMask::fromStoredText(text);
    const QString stored = mask.storedText();
    if (stored.size() != HolidayRoomMask::kStoredDigits)
        std::abort();
    for (const QChar c : stored) {
        if (!isHexDigit(c) || c != c.toUpper())
            std::abort();
    }
    if (!(HolidayRoomMask::fromStoredText(stored) == mask))
        std::abort();
    if (mask.isIncluded(-1) || mask.isIncluded(HolidayRoomMask::kRooms))
        std::abort();
    const QString last = text.right(HolidayRoomMask::kStoredDigits);
    if (last.size() == HolidayRoomMask::kStoredDigits && std::all_of(last.begin(), last.end(), isHexDigit) &&
        stored != last.toUpper())
        std::abort();
    return 0;
}
