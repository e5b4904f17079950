#pragma once
// Counts the gestures the user begins: each press of a mouse button or a key (a double-click, a turn of
// the wheel) that reaches the program. What a handler sends between two of them belongs to one gesture,
// so a link that could not be reached for a gesture's first line need not be tried again, and the user
// told again, for the rest of it.
#include <QtGlobal>

namespace kestal {

// Starts counting (once; later calls do nothing). The count only moves from here on.
void watchUserGestures();
// The gestures begun since counting started.
quint64 userGestureCount();

}  // namespace kestal
