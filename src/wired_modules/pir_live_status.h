#pragma once
// What a PIR sensor reports of its live state: six bytes read from address 0 of its live-status memory
// (movement, the remaining auto-off time, the measured light level, the remaining exit delay).
#include <QByteArray>
#include <QString>
#include <optional>

namespace kestal {

inline constexpr int kPirStatusSource = 2;
inline constexpr int kPirStatusBytes = 6;

struct PirLiveStatus {
    bool movement = false;
    // "Exit Delay: mm:ss" while an exit delay runs, else "Auto Off: hh:mm:ss", else "Auto Off: Inactive".
    QString timeOutText;
    // The light level on the slider's scale (0..1023); none when the reading lies beyond it.
    std::optional<int> lightLevel;
};

// Missing bytes read as 0.
PirLiveStatus decodePirLiveStatus(const QByteArray& bytes);

}  // namespace kestal
