#pragma once
// What the bridge windows reach in the bridge's later parts: the web-site upload ("Web Pages") and the
// firmware download ("Firmware") register their openers here (until they do, their buttons do nothing;
// the setup window's stay disabled); the audio-player search fills the player finder, which editors
// open through common/audio_player_finder.h.
#include <QStringList>
#include <functional>

namespace kestal {

struct BridgeSeams {
    // Shows the web-site upload window "frmWebSiteUpload".
    std::function<void()> showWebSiteUpload;
    // Fetches the bridge's latest firmware and hands it to the firmware window.
    std::function<void()> downloadFirmware;
    // The audio players found on the network, one finder line each ("address: name (model)"); until
    // the search is set, the finder finds none.
    std::function<QStringList()> findAudioPlayers;
};

BridgeSeams& bridgeSeams();

}  // namespace kestal
