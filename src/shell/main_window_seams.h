#pragma once
// What the main window reaches in the subsystems that build on the shell: the windows its menus open,
// the room report, the volt-free window it prepares, the room editor's Ignore Options button and the
// firmware window. Each subsystem registers its part when it starts; a menu item whose part is not
// registered stays in the menu, disabled, and the other calls do nothing.
#include <QHash>
#include <QString>
#include <functional>

class QWidget;

namespace kestal {

struct MainWindowSeams {
    // By menu item name: shows that item's window (modeless, one instance created on first use), or
    // runs its procedure (Check For Updates).
    QHash<QString, std::function<void()>> menuWindows;
    // Writes the room report to the path (rich text for a name ending in ".rtf" in any case, else
    // CSV); false when it failed. True with `error` set: written, with a caution to show beside it.
    std::function<bool(const QString& path, QString* error)> roomReport;
    // The volt-free and PIR window "VoltFree" (created hidden when needed), and the rebuild of its
    // module list once a menu item has set its mode; `boxesReadied` when the item put fresh values in
    // its boxes.
    std::function<QWidget*()> voltFreeWindow;
    std::function<void(bool boxesReadied)> voltFreeRefresh;
    // Shows or hides the room editor's Ignore Options button (creating the editor hidden).
    std::function<void(bool visible)> showIgnoreOptionsButton;
    // Shows the firmware window with "Upgrade All Similar Devices" offered.
    std::function<void()> showUpgradeAll;
};

MainWindowSeams& mainWindowSeams();

}  // namespace kestal
