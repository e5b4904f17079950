#pragma once
// Opening the program's help at a context number, for the F1 key, "Help" buttons and the Help menu.
// Controls carry their context number in the property "helpContextId"; a control without one takes
// its container's, up to the window.
#include "common/help_topics.h"

#include <functional>

class QUrl;
class QWidget;

namespace kestal {

inline constexpr char kHelpContextProperty[] = "helpContextId";

// How a help page is opened. The program opens it in the desktop's browser; tests record it.
using HelpOpener = std::function<bool(const QUrl& page)>;
// Replaces the opener; an empty one restores the desktop's browser.
void setHelpOpener(HelpOpener opener);

// The folder of the help file named at start-up, or "help" in the program folder before that.
QString helpFolder();
// Opens the help at a context number (the contents for 0). False when the page could not be opened;
// a message then names the page's path.
bool showHelp(int contextId);

void setHelpContext(QWidget* control, int contextId);
// The context number of a control: its own, else the nearest container's up to its window; 0 when none.
int helpContextOf(const QWidget* control);
// Opens the help at the control's context number, as F1 on it does.
bool showContextHelp(const QWidget* control);

// From now on F1 on any control of the window opens the help at that control's context number.
void installHelpKey(QWidget* window);

}  // namespace kestal
