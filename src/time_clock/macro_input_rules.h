#pragma once
// The macro editor's number boxes correct what the user types, on every change: a text that is not a
// number becomes its value (the level and time boxes its absolute value), a value above the box's
// maximum is cut to its last characters, and a goto target below 1 becomes 1. An empty box stays empty.
// Negative rooms and targets pass here; the step's encoding reports them.
#include <QString>

namespace kestal {

enum class MacroBox { Room, Level, Minutes, Seconds, Hours, GotoTarget };

// The text the box settles on; the text itself when no rule applies.
QString correctedMacroBoxText(const QString& text, MacroBox box);

}  // namespace kestal
