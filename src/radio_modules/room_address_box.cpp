/*
 * Corrects the text of a room address box after a change, testing it in a fixed order and
 * returning the first correction that applies.
 */
#include "room_address_box.h"

#include "common/number_text.h"

#include <cmath>

namespace kestal::radio {

namespace {

constexpr int kHighestRoom = 255;

}  // namespace

std::optional<QString> correctedRoomAddressText(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    if (!isNumericText(text))
        return plainNumber(numericValue(text));
    if (const double value = numericValue(text); value != std::trunc(value))
        return plainNumber(qint64(std::trunc(value)));
    // 255 stands, while 300 becomes 00.
    if (numericValue(text) > kHighestRoom)
        return text.right(2);
    return std::nullopt;
}

}  // namespace kestal::radio
