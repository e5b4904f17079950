#include "room_line.h"

#include "common/number_text.h"

#include <algorithm>
#include <cmath>

namespace kestal {

namespace {

constexpr int kRoomsPerBank = 256;
// The room box holds at most four characters; anything larger is no room.
constexpr double kRoomBound = 1e6;

}  // namespace

std::optional<RoomLine> roomLineOf(QStringView text) {
    if (text.isEmpty() || !isNumericText(text))
        return std::nullopt;
    const double value = numericValue(text);
    // No room is negative: a device would take such a line for another room.
    if (value < 0)
        return std::nullopt;
    const int room = static_cast<int>(std::trunc(std::min(value, kRoomBound)));
    if (room < kRoomsPerBank)
        return RoomLine{QStringLiteral("ro:") + text.toString(), room};
    return RoomLine{QStringLiteral("ro:") + spacedNumber(qint64(room % kRoomsPerBank)) + u',' +
                        spacedNumber(qint64(room / kRoomsPerBank)),
                    room};
}

}  // namespace kestal
