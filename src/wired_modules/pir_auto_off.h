#pragma once
// The PIR's auto-off time: stored in whole seconds, edited as hours, minutes and seconds in three boxes
// (index 0 seconds, 1 minutes, 2 hours), each derived from the other.
#include <QString>
#include <array>
#include <optional>

namespace kestal {

inline constexpr int kPirAutoOffAddress = 11;
inline constexpr int kPirMaxAutoOff = 65535;

namespace PirAutoOff {

enum Box { Seconds = 0, Minutes = 1, Hours = 2 };
using BoxTexts = std::array<QString, 3>;

// The boxes of a stored total: the whole part of its absolute value, at most 65535, as plain digits.
BoxTexts boxesOf(const QString& totalText);

// Leaving a box: the text it keeps (hours rewritten as a plain whole number when valid), or the refusal.
struct BoxCheck {
    QString text;
    std::optional<QString> refusal;
};
BoxCheck checkBox(int box, const QString& text);

// The total of the boxes' values, rounded: what is stored and uploaded.
qint64 totalSeconds(const BoxTexts& boxes);
// The boxes' values as typed, unrounded: what Verify compares.
double typedSeconds(const BoxTexts& boxes);

}  // namespace PirAutoOff

}  // namespace kestal
