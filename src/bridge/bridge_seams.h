#pragma once
// What the bridge setup window reaches in the bridge's later windows: the web-site upload ("Web Pages")
// and the firmware download ("Firmware") register their openers here; until they do, their buttons
// stay disabled.
#include <functional>

namespace kestal {

struct BridgeSeams {
    // Shows the web-site upload window "frmWebSiteUpload".
    std::function<void()> showWebSiteUpload;
    // Fetches the bridge's latest firmware and hands it to the firmware window.
    std::function<void()> downloadFirmware;
};

BridgeSeams& bridgeSeams();

}  // namespace kestal
