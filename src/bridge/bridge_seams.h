#pragma once
// What the bridge windows reach in the bridge's later parts: the web-site upload ("Web Pages") and the
// firmware download ("Firmware") register their openers here (until they do, their buttons do nothing;
// the setup window's stay disabled).
#include <QStringList>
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
