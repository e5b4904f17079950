#include "bridge_registration.h"

#include "bridge_firmware_download.h"
#include "bridge_seams.h"
#include "bridge_web_site_window.h"
#include "bridge_window.h"
#include "shell/main_window_seams.h"

namespace kestal {

void registerBridgeSubsystem() {
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuCan"), showBridgeWindow);
    registerBridgeFirmwareDownload();
    bridgeSeams().showWebSiteUpload = showWebSiteUploadWindow;
}

}  // namespace kestal
