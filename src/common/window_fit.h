#pragma once
// Windows that are larger than the screen leaves them. The growth of the windows with the font is
// limited to the screen (design_font.h); a window that is larger even then, on a screen smaller than the
// design's largest window, shows its content in a scroll area instead of running off the screen.
#include <QSize>

class QScreen;
class QWidget;

namespace kestal {

// Room for a window's own area on the screen: the screen's available area less a window frame's title
// bar and borders. An invalid size without a screen.
QSize windowRoom(const QScreen* screen);

// From now on every window that is larger than `room` when it is shown moves its content into a scroll
// area and takes at most `room`. An invalid room stops it.
void keepWindowsWithin(const QSize& room);

// Moves the window's content into a scroll area, which fills the window, and makes the window at most
// `room` large. Done once for each window.
void scrollWindowContent(QWidget* window, const QSize& room);

}  // namespace kestal
