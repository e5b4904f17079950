#pragma once
// What the link needs of the windows around it: the main window, the Communication window, the
// diagnostic console and log, the reception desk and the wired-bus sender. Each owner registers its
// hook when it exists; an unset hook does nothing, so the link runs before those windows land.
#include <QByteArray>
#include <QString>
#include <functional>

namespace kestal {

// The bridge settings of the Communication window (the project's Config row).
struct BridgeSettings {
    bool autoDetect = false;  // "AutoDetect" ticked (bit 1 of Config.config3): find the bridge by discovery
    QString address;          // the bridge address box (Config.config4): an IPv4 address or a name
};

// The wired-bus sender (wired_bus.h): the default of the sendCan hook below.
bool sendCan();

struct LinkHooks {
    // Main window: writes a status-bar panel (numbered from 1).
    std::function<void(int panel, const QString& text)> setStatusPanel;
    // Main window: re-sends the current channel and room lines.
    std::function<void()> activateMainWindow;
    // Main window: enables or disables it around transfers.
    std::function<void(bool enabled)> setMainWindowEnabled;
    // Main window: unloads it without its quit question and loads it afresh, so it opens the configured
    // link again and repeats its start-up exchange with the interface.
    std::function<void()> reloadMainWindow;
    // Application: ends the program the orderly way without asking (the open link already closed):
    // the project database is closed and the event loop left.
    std::function<void()> quitProgram;
    // Communication window: shows it with a fresh link list, tells whether it is visible, and whether
    // its bridge option "Enable" is ticked.
    std::function<void()> showCommunicationWindow;
    std::function<bool()> isCommunicationWindowVisible;
    std::function<bool()> isBridgeEnabled;
    // Diagnostic log: receives traffic while gLoggingOn is set, exactly as sent or received.
    std::function<void(const QByteArray& bytes)> writeTrafficLog;
    // Reception desk: refreshes the highlight of its scene buttons.
    std::function<void()> updateKeyCaps;
    // Wired bus: sends the message in gWiredTxBytes/gWiredTxCount.
    std::function<void()> sendCan = [] { ::kestal::sendCan(); };
    // Wired PIR window: unticks its AutoUpdate box, which stops its periodic status reads.
    std::function<void()> untickWiredPirAutoUpdate;
    // Communication window: its bridge settings (reading them loads the window hidden when needed).
    std::function<BridgeSettings()> bridgeSettings;
    // Communication window: writes the chosen bridge's name into the bridge address box (and so into
    // the project), as auto-detection found it.
    std::function<void(const QString& address)> storeBridgeAddress;
    // Communication window: the bridge result label (the address of the bridge found, or "Auto find
    // failed."). The text is shown as plain text.
    std::function<void(const QString& text)> setBridgeResultLabel;
    // Main window: asks the interface for its version and identity through the command channel and
    // waits for the replies (sets the bridge globals, gBridgeClockCapable among them).
    std::function<void()> updateVersionInfo;
    // Maintenance: the native handle of the download socket, 0 while it has none.
    std::function<qintptr()> downloadSocketHandle;
    // Maintenance: the link window's developer buttons "get update", "Get Latest Version" and "upgrade".
    std::function<void()> getUpdateClicked;
    std::function<void()> getLatestVersionClicked;
    std::function<void()> upgradeClicked;
    // Ends the program at once, without clean-up (the user chose to exit after the bridge was lost).
    // Unset, the program's event loop is asked to end.
    std::function<void()> endProgram;
};

LinkHooks& linkHooks();

// The Communication window's bridge settings, the defaults while it has not registered.
BridgeSettings configuredBridgeSettings();

// Calls a hook when it is set.
template <class Hook, class... Args>
void callHook(const Hook& hook, Args&&... args) {
    if (hook)
        hook(std::forward<Args>(args)...);
}

}  // namespace kestal
