#pragma once
// What the link needs of the windows around it: the main window, the Communication window, the
// diagnostic console and log, the reception desk and the wired-bus sender. Each owner registers its
// hook when it exists; an unset hook does nothing, so the link runs before those windows land.
#include <QByteArray>
#include <QString>
#include <functional>

namespace kestal {

// The wired-bus sender (wired_bus.h): the default of the sendCan hook below.
bool sendCan();

struct LinkHooks {
    // Main window: writes a status-bar panel (numbered from 1).
    std::function<void(int panel, const QString& text)> setStatusPanel;
    // Main window: re-sends the current channel and room lines.
    std::function<void()> activateMainWindow;
    // Main window: enables or disables it around transfers.
    std::function<void(bool enabled)> setMainWindowEnabled;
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
};

LinkHooks& linkHooks();

// Calls a hook when it is set.
template <class Hook, class... Args>
void callHook(const Hook& hook, Args&&... args) {
    if (hook)
        hook(std::forward<Args>(args)...);
}

}  // namespace kestal
