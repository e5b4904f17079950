#pragma once
// The boxes that take a room address as it is typed, the partition window's master and the receiver
// mapping's address: each correction leaves a text the units read as the room the box shows.
#include <QString>
#include <optional>

namespace kestal::radio {

// The box's text after a change: the leading number of a text that is not a number, the whole number in
// front of a fraction (which the units would read as that number), the last two characters of a number
// above 255; nothing when the text stands (or is empty).
std::optional<QString> correctedRoomAddressText(const QString& text);

}  // namespace kestal::radio
