#include "bridge_registration.h"

#include "bridge_events_window.h"
#include "bridge_firmware_download.h"
#include "bridge_map_window.h"
#include "bridge_seams.h"
#include "bridge_web_site_window.h"
#include "bridge_window.h"
#include "common/window_registry.h"
#include "shell/main_window_seams.h"

namespace kestal {

void registerBridgeSubsystem() {
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuCan"), showBridgeWindow);
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuBridgeEvents"), showBridgeEventsWindow);
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuBridgeMap"), showBridgeMapWindow);
    // The console's "BREVENT" and "BRMAP".
    WindowRegistry::setOpener(QStringLiteral("frmBridgeEvents"), showBridgeEventsWindow);
    WindowRegistry::setOpener(QStringLiteral("frmBridgeMap"), showBridgeMapWindow);
    registerBridgeFirmwareDownload();
    bridgeSeams().showWebSiteUpload = showWebSiteUploadWindow;
}

}  // namespace kestal
