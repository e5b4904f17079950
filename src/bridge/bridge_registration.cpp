#include "bridge_registration.h"

#include "bridge_firmware_download.h"
#include "bridge_window.h"
#include "shell/main_window_seams.h"

namespace kestal {

void registerBridgeSubsystem() {
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuCan"), showBridgeWindow);
    registerBridgeFirmwareDownload();
}

}  // namespace kestal
