/*
 * Turns a reply's byte count and bytes into a status text and a usable flag; the bytes are read
 * only when the count is exactly 6.
 */
#include "rf_bridge_status.h"

namespace kestal {

RadioBridgeAnswer radioBridgeAnswer(int count, const uint8_t* bytes) {
    if (count != kRadioBridgeReplyBytes)
        return {QStringLiteral("On-Line"), true};
    if (bytes[1] != kRadioBridgeType)
        return {QStringLiteral("Wrong Device!"), false};
    return {QStringLiteral("On-Line. Version %1.%2.%3").arg(bytes[3]).arg(bytes[4]).arg(bytes[5]), true};
}

}  // namespace kestal
