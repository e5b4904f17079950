#include "bridge_registration.h"

#include "audio_player_finder_window.h"
#include "bridge_window.h"
#include "common/audio_player_finder.h"
#include "shell/main_window_seams.h"

namespace kestal {

void registerBridgeSubsystem() {
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuCan"), showBridgeWindow);
    setAudioPlayerFinderOpener(showAudioPlayerFinder);
}

}  // namespace kestal
