#pragma once
// Program-wide state of the bridge link, beside the link flags of link_state.h.
#include <QString>

namespace kestal {

// The address of the bridge that auto-detection chose (empty while none was); the web-site upload
// uses it as its host.
inline QString gBridgeAddress;
// Set each time a bridge connection is attempted; never cleared while the program runs.
inline bool gBridgeConnectTried = false;
// The connected bridge supports the clock, events, maps and macros (set from its version reply).
inline bool gBridgeClockCapable = false;
// Set by the main window while the program quits: a bridge that closes the connection then is not
// reported.
inline bool gExiting = false;

// Puts the flags above back to their state at program start.
void resetBridgeState();

// Whether the connected bridge supports the clock, event, map and macro features. When it does not
// and `showMessage` is set, says so first.
bool checkBridgeCapable(bool showMessage);

}  // namespace kestal
