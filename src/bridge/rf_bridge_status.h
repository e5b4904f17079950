#pragma once
// What a radio bridge's answer to the wired bus's are-you-there message says: its version reply's byte
// count and bytes (byte 1 the device type, bytes 3 to 5 the firmware version).
#include <QString>
#include <cstdint>

namespace kestal {

inline constexpr int kRadioBridgeType = 2;
inline constexpr int kRadioBridgeReplyBytes = 6;

struct RadioBridgeAnswer {
    QString status;
    // The answer came from a radio bridge (or from a device that gave no type).
    bool usable = false;
};

// `count` bytes of `bytes` (at least 6 readable) from a device that answered.
RadioBridgeAnswer radioBridgeAnswer(int count, const uint8_t* bytes);

}  // namespace kestal
