/*
 * Builds a list of named views, each with a function that opens one of the program's windows and
 * returns it, some filled with sample content. Windows with a known class are fetched from the
 * window registry. Those opened through a main window seam have no class known here, so they are
 * found by comparing the visible windows before and after the opener runs. Building the list opens
 * nothing; a window appears when its view's function is called.
 */
#include "window_gallery.h"

#include "common/window_registry.h"
#include "control_panel.h"
#include "database/events_grid_window.h"
#include "database/load_data_window.h"
#include "database/profiles_grid_window.h"
#include "database/save_data_window.h"
#include "dilswitch_window.h"
#include "link/choose_bridge_window.h"
#include "link/hex_dump_window.h"
#include "link/options_window.h"
#include "link/tools_window.h"
#include "link/uploading_dialog.h"
#include "link/waiting_dialog.h"
#include "main_window.h"
#include "main_window_seams.h"
#include "splash_window.h"

#include <QApplication>
#include <QListWidget>
#include <QProgressBar>
#include <algorithm>

namespace kestal {

namespace {

QWidget* mainWindowIn(bool wide) {
    showMainWindow();
    auto* window = WindowRegistry::loaded<MainWindow>();
    // The resize button is clicked only when the layout differs from the one asked for, so a
    // window already in that layout is left alone. The result is null when no main window is
    // loaded.
    if (window && window->controlPanel()->isWideLayout() != wide)
        window->controlPanel()->cmdResizeClick();
    return window;
}

template <class W>
QWidget* shown() {
    W* window = WindowRegistry::instance<W>();
    window->show();
    return window;
}

QWidget* chooserWithBridges() {
    auto* window = WindowRegistry::instance<ChooseBridgeWindow>();
    // Rows already in the list are removed, so that just the two sample bridges show: one free,
    // one marked as in use.
    window->list()->clear();
    window->list()->addItems({QStringLiteral("KivoBridge  192.0.2.10  KIVO Bridge V2.3.1"),
                              QStringLiteral("KivoBridge-2  192.0.2.11  KIVO Bridge V2.3.1 ***IN USE BY : "
                                             "192.0.2.50 ***")});
    window->show();
    return window;
}

QWidget* uploadingHalfWay() {
    auto* dialog = WindowRegistry::instance<UploadingDialog>();
    // The range is set before the value because QProgressBar ignores a value outside its range.
    dialog->progressBar()->setRange(0, 100);
    dialog->progressBar()->setValue(50);
    dialog->show();
    return dialog;
}

QWidget* hexDump() {
    auto* window = WindowRegistry::instance<HexDumpWindow>();
    window->setDumpText(
        QStringLiteral("000:  FA 01 00 7F 10 20 30 40  50 60 70 80 90 A0 B0 C0\r\n"
                       "010:  00 00 00 00 FF FF FF FF  01 02 03 04 05 06 07 08\r\n"));
    window->show();
    return window;
}

// The show functions return nothing, so the window is looked up by its registered name; splash and
// About box share that name.
QWidget* splashAs(void (*show)()) {
    show();
    return WindowRegistry::byName(QStringLiteral("frmSplash"));
}

QList<QWidget*> visibleWindows() {
    QList<QWidget*> windows;
    // Qt lists hidden top-level windows too, hence the test for visibility.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            windows.append(window);
    }
    return windows;
}

// A window a menu item of a later subsystem opens: the one that became visible.
QWidget* openedByMenuItem(const std::function<void()>& open) {
    // The snapshot must be taken before the opener runs. A window that was already visible does
    // not count as opened, so the result is then null, as it is when the opener shows nothing. If
    // several windows appear, the first in Qt's list is returned.
    const QList<QWidget*> before = visibleWindows();
    open();
    for (QWidget* window : visibleWindows()) {
        if (!before.contains(window))
            return window;
    }
    return nullptr;
}

}  // namespace

// The seams are read while the list is built, so openers registered after this call are not in it.
QList<WindowView> windowViews() {
    QList<WindowView> views{
        {QStringLiteral("KIVO_narrow"), [] { return mainWindowIn(false); }},
        {QStringLiteral("KIVO_wide"), [] { return mainWindowIn(true); }},
        {QStringLiteral("Options"), shown<OptionsWindow>},
        {QStringLiteral("Dilswitch"), shown<DilswitchWindow>},
        {QStringLiteral("frmChooseBridge"), chooserWithBridges},
        {QStringLiteral("Tools"), shown<ToolsWindow>},
        {QStringLiteral("Uploading"), uploadingHalfWay},
        {QStringLiteral("Waiting"), shown<WaitingDialog>},
        {QStringLiteral("LoadData"), shown<LoadDataWindow>},
        {QStringLiteral("SaveData"), shown<SaveDataWindow>},
        {QStringLiteral("frmtemp"), shown<ProfilesGridWindow>},
        {QStringLiteral("frmEvents"), shown<EventsGridWindow>},
        {QStringLiteral("frmSplash"), [] { return splashAs(showSplash); }},
        {QStringLiteral("frmSplash_About"), [] { return splashAs(showAboutBox); }},
        {QStringLiteral("frmHexEdit"), hexDump},
    };
    // The firmware window, as the main window's "Upgrade" opens it once maintenance registered it.
    if (const std::function<void()> open = mainWindowSeams().showUpgradeAll)
        views.append({QStringLiteral("Bootloader"), [open] { return openedByMenuItem(open); }});
    QStringList menuItems = mainWindowSeams().menuWindows.keys();
    // Check For Updates runs the web check rather than opening a window.
    menuItems.removeAll(QStringLiteral("mnuCheckUpdate"));
    // Sorting gives the menu views an order that does not depend on how the seams store them.
    std::sort(menuItems.begin(), menuItems.end());
    for (const QString& item : std::as_const(menuItems)) {
        // The opener is copied and captured by value, so the view does not refer to this loop's
        // variable once the list is returned.
        const std::function<void()> open = mainWindowSeams().menuWindows.value(item);
        views.append({QStringLiteral("menu_") + item, [open] { return openedByMenuItem(open); }});
    }
    return views;
}

}  // namespace kestal
