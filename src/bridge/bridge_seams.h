#pragma once
// What the bridge windows reach in the bridge's later windows: the web-site upload ("Web Pages"), the
// firmware download ("Firmware") and the audio-player finder ("Find Devices") register their openers
// here; until they do, their buttons do nothing (the setup window's stay disabled).
#include <QString>
#include <functional>

namespace kestal {

struct BridgeSeams {
    // Shows the web-site upload window "frmWebSiteUpload".
    std::function<void()> showWebSiteUpload;
    // Fetches the bridge's latest firmware and hands it to the firmware window.
    std::function<void()> downloadFirmware;
    // Shows the audio-player finder "frmSonosFinder" for the named opener (its txtOriginator), which
    // writes the chosen player back into that window's txtIpAddr and cmboBoxType.
    std::function<void(const QString& originator)> showPlayerFinder;
};

BridgeSeams& bridgeSeams();

}  // namespace kestal
