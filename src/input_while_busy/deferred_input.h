#pragma once
// The user's input (mouse buttons and moves, the wheel, keys, shortcuts, context menus) that reaches a
// window while a background read waits for its device is held, and makes the read give way; it goes to
// the same receiver, in the order it came, once the read has ended, and only while the control it acts
// on is as it was when it came (input_while_busy.h). Events that come through the window system and
// events a test sends straight to a widget are held alike.

namespace kestal {

// Starts holding such input; once is enough, more do nothing. Without an application it does nothing.
void deferInputDuringBackgroundReads();

}  // namespace kestal
