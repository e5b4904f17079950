#pragma once
// Every window of the program as a user meets it, one view at a time: the pictures of the windows and
// the check that their captions fit walk the same list. Windows that later subsystems register for the
// main window's menus join it by themselves.
#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace kestal {

struct WindowView {
    // The window's objectName, with the variant shown after an underscore ("KIVO_wide").
    QString name;
    // Shows the window in that view (creating it when needed) and returns it; nullptr when the view
    // opened no window.
    std::function<QWidget*()> show;
};

// The main window in its narrow and wide layouts first (it must be loadable: a project open), then
// every other window.
QList<WindowView> windowViews();

}  // namespace kestal
