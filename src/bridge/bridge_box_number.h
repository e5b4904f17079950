#pragma once
// The number boxes of the bridge's event, map and macro editors, as their encodings read them: the whole
// text is one number (blanks around it allowed), made whole with halves going to the even neighbour.
// Anything else, also nothing or text that only starts with a number ("12abc"), is refused by the box's
// name before a slot is encoded, so no slot is stored with a number its box does not show.
#include <QString>
#include <optional>

namespace kestal::bridge_box {

// The box's number; 0 for a text that is none, which the editors refuse before they encode.
qint64 boxNumber(const QString& text);
// The message refusing box `box` ("Minute"), or nothing when its text is a number the encodings can
// use: "The Minute box must hold a number." or "The Minute box holds a number too large to use."
std::optional<QString> boxRefusal(const QString& box, const QString& text);

}  // namespace kestal::bridge_box
