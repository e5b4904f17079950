#pragma once
// House and room numbers (0 to 255) as the eight DIL switches of a wireless module, and the tidying of
// the number boxes of the Switch Settings window.
#include <QString>

#include <array>

namespace kestal {

inline constexpr int kDilSwitchCount = 8;
inline constexpr int kHighestSwitchNumber = 255;

// Switch values, index i standing for bit i (value 2^i).
using SwitchBank = std::array<int, kDilSwitchCount>;

// Switch i is on (1) when 2^i can be taken from what is left of the value, going from bit 7 down; so a
// fraction such as 1.5 still sets switch 0.
SwitchBank switchesForNumber(double value);
// The sum of Value x 2^i over the bank.
int numberFromSwitches(const SwitchBank& values);
// A mouse release at x on a switch `width` wide sets it on in the left half (x <= width / 2), else off.
int switchValueAtRelease(double x, double width);

// The text a number box settles on from what it holds: its numeric value written back ("07" is "7",
// anything without a number "0"); of a text of 4 or more characters the last 3; of a value above 255
// the last 2 characters; a value of 0 or below "0". Each rewrite is tidied again, until the text stays.
QString tidyNumberBoxText(const QString& text);
// Where the caret goes after tidying: after the third character.
inline constexpr int kNumberBoxCaret = 3;

}  // namespace kestal
