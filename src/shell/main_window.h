#pragma once
// The main window "KIVO": bound to the project's settings row, it carries the control panel (the
// program's current address), the menus and the link's status panels. Its loading starts the polling
// of the link the start-up chose, or runs the start-up exchange with an interface on the COM port; its
// activation sends the current channel and room again; closing it asks before the program quits.
#include "config_row.h"
#include "link/interface_address.h"
#include "link/receive_decoder.h"

#include <QHash>
#include <QMainWindow>

class QAction;
class QLabel;

namespace kestal {

class ControlPanel;

// The wait for the interface's answer to "VER" after an exchange at 9600 baud.
inline constexpr qint64 kInterfaceNameWaitMs = 2000;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The loading: binds the settings row, sets the caption, starts the link's polling (or the COM
    // start-up exchange), fills the channel list and shows the row in the panel.
    void formLoad();
    bool isLoaded() const { return loaded_; }
    // True once the window has been closed for good (a reload or the program's end).
    bool isUnloaded() const { return unloaded_; }
    // Sends the current channel and room again.
    void formActivate();
    // Asks the device at the other end of the link what it is (device_identity_query.h).
    void updateVersionInfo();
    // The quit question and, on Yes, the program's end: false when the user keeps the program.
    // Without gConfirmExit (a reload is under way) nothing is asked and true returned. During a
    // transfer the question is the progress dialog's "Cancel Incomplete Upload - Are you sure?": Yes
    // cancels the transfer, and the window closes and the program ends once the transfer has ended.
    bool quitSequence();

    // Status-bar panels, numbered from 1.
    void setStatusPanel(int panel, const QString& text);
    QString statusPanel(int panel) const;

    ControlPanel* controlPanel() const { return panel_; }
    // A menu item (or a submenu's action) by its name.
    QAction* menuItem(const QString& name) const { return menuItems_.value(name); }
    // Controls > Wireless Products > PIR Module.
    void mnuPIRClick();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenus();
    void menuItemTriggered(const QString& name);
    // True for the items whose window or procedure the shell has at hand.
    static bool isBuiltInMenuItem(const QString& name);
    void optionBitsChanged(bool timeClockItems, bool ignoreOptions);
    void timeClockFound();
    void applyLayout(bool wide);
    void buildStatusBar();
    // Starts the polling of the open link; the rate of the COM exchange's last attempt, or 0.
    int startLinkPolling();
    void showInterfaceName();
    void bindSilently();
    void endClick();
    // The program's end held for a transfer, once it has ended.
    void quitAfterTransfer();

    ConfigRow data1_;
    ControlPanel* panel_;
    QLabel* statusPanels_[2];
    QHash<QString, QAction*> menuItems_;
    bool loaded_ = false;
    bool unloaded_ = false;
    bool quitConfirmed_ = false;
};

// The main window's link hooks: status panels, activation, enabling around transfers, the reload and
// the device query.
void registerMainWindowHooks();
// The control panel of the loaded main window, nullptr while none is loaded.
ControlPanel* loadedControlPanel();
// The loaded main window's room in force (ControlPanel::roomInForce), the room the modules are
// addressed by; empty while none is loaded.
QString addressedRoomText();
// The channel and room the loaded main window addresses (ControlPanel::addressTarget), which the
// windows that write to its modules name; no target while none is loaded.
InterfaceTarget mainWindowTarget();
// Its room alone (ControlPanel::roomTarget), for a window that addresses the room's channels itself (the
// reception desk's channel list); no target while none is loaded.
InterfaceTarget mainWindowRoomTarget();
// For the windows that set the modules the main window addresses (relays, curtains, profiles, ...): a
// text for them, and the address before their module memory writes, each given first when the
// interface was last given another address. Nothing is added while no main window is loaded.
void sendToMainWindowModules(const QString& text);
void addressMainWindowModules();
// Loads the main window when it is not loaded yet and shows it; hides it.
void showMainWindow();
void hideMainWindow();
// Unloads the main window without the quit question and shows it again, loaded afresh.
void reloadMainWindow();
// Unloads it (without the quit question only while gConfirmExit is clear).
void unloadMainWindow();

}  // namespace kestal
