#pragma once
// The number boxes of the time clock's editors correct themselves on every change: a text that is not
// a number becomes the number its leading characters form (0 when none), a minus sign is dropped (no
// field takes a negative number), and a value above the box's maximum is cut to its last characters
// (one, or two in the boxes of room numbers).
// An empty box stays empty.
#include <QString>
#include <optional>

namespace kestal {

// The text the box settles on; the text itself when it needs no correction.
QString correctedNumberText(const QString& text, double maximum, int keptCharacters = 1);
// The field value a box gives: its number rounded to a whole one (halves to even), none when empty.
std::optional<qint64> numberBoxValue(const QString& text);

}  // namespace kestal
