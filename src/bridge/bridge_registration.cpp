/*
 * Hands the bridge's openers to the places that call them: the main window's table of menu
 * windows, keyed by menu name, the window registry, keyed by window name for the console, and the
 * seams through which the bridge's own windows reach its later parts. The windows registered here
 * are passed as functions and not opened, so start-up builds none of them. The events and map
 * windows are entered twice because both a menu and the console lead to them.
 */
#include "bridge_registration.h"

#include "audio_player_console_window.h"
#include "audio_player_finder_window.h"
#include "bridge_custom_strings_window.h"
#include "bridge_events_window.h"
#include "bridge_firmware_download.h"
#include "bridge_holiday_window.h"
#include "bridge_macro_window.h"
#include "bridge_map_window.h"
#include "bridge_seams.h"
#include "bridge_web_site_window.h"
#include "bridge_window.h"
#include "common/audio_player_finder.h"
#include "common/window_registry.h"
#include "holiday_diag_window.h"
#include "shell/main_window_seams.h"

namespace kestal {

void registerBridgeSubsystem() {
    // The keys are plain strings, so a misspelt one still compiles.
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuCan"), showBridgeWindow);
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuBridgeEvents"), showBridgeEventsWindow);
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuBridgeMap"), showBridgeMapWindow);
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuBridgeMacro"), showBridgeMacroWindow);
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuCustomStrings"), showBridgeCustomStringsWindow);
    // The console's "BREVENT" and "BRMAP".
    WindowRegistry::setOpener(QStringLiteral("frmBridgeEvents"), showBridgeEventsWindow);
    WindowRegistry::setOpener(QStringLiteral("frmBridgeMap"), showBridgeMapWindow);
    registerBridgeFirmwareDownload();
    // Until this assignment the seam is an empty std::function, and calling an empty one throws,
    // so callers have to test it first.
    bridgeSeams().showWebSiteUpload = showWebSiteUploadWindow;
    setAudioPlayerFinderOpener(showAudioPlayerFinder);
    // Nothing in the program opens the developer console; a developer opens it by its name.
    WindowRegistry::setOpener(QStringLiteral("frmSonos"), showAudioPlayerConsole);
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuBridgeHoliday"), showBridgeHolidayWindow);
    // The console's "MKHOLIDAY" is the only way to the log generator.
    WindowRegistry::setOpener(QStringLiteral("frmHolidayDiag"), showHolidayDiagWindow);
}

}  // namespace kestal
