#include "room_line.h"

#include "common/number_text.h"

#include <algorithm>

namespace kestal {

namespace {

constexpr int kRoomsPerBank = 256;
// The room box holds at most four characters; anything larger is no room.
constexpr qint64 kRoomBound = 1000000;

}  // namespace

std::optional<RoomLine> roomLineOf(QStringView text) {
    // Only a whole number as the whole text addresses a room: "4.5" would reach room 4 while the box
    // shows another room.
    const WholeNumberReading reading = readWholeNumberText(text);
    // No room is negative: a device would take such a line for another room.
    if (!reading.isNumber() || reading.value < 0)
        return std::nullopt;
    const int room = static_cast<int>(std::min(reading.value, kRoomBound));
    if (room < kRoomsPerBank) {
        // Digits go out as typed; any other form ("4.", "1e2", "&H10") as the room it is, which the
        // device reads the same.
        const QString number = isPlainDigits(text.trimmed()) ? text.toString() : plainNumber(qint64(room));
        return RoomLine{QStringLiteral("ro:") + number, room};
    }
    return RoomLine{QStringLiteral("ro:") + spacedNumber(qint64(room % kRoomsPerBank)) + u',' +
                        spacedNumber(qint64(room / kRoomsPerBank)),
                    room};
}

}  // namespace kestal
