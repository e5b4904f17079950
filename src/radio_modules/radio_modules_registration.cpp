/*
 * Connects the radio-module windows to the rest of the program by storing callbacks: menu entries
 * go into the main window's seams under the menu's name, openers into WindowRegistry under the
 * window's name. The stored callbacks reach their windows only when something calls them.
 */
#include "radio_modules_registration.h"

#include "cfl_window.h"
#include "common/window_registry.h"
#include "curtain_window.h"
#include "diagram_preview_window.h"
#include "infra_red_window.h"
#include "kiv_diagram.h"
#include "mapping_window.h"
#include "partition_window.h"
#include "profile_editor_window.h"
#include "relay_window.h"
#include "shell/main_window_seams.h"
#include "volt_free_window.h"

namespace kestal {

void registerRadioModulesSubsystem() {
    // Held by reference, since entries put into a copy would not reach the shared object.
    MainWindowSeams& seams = mainWindowSeams();
    // The stated return type makes the callback hand out a plain QWidget*, whatever the window's
    // own class.
    seams.voltFreeWindow = []() -> QWidget* { return radio::voltFreeWindow(); };
    seams.voltFreeRefresh = [](bool boxesReadied) { radio::voltFreeWindow()->modeChosen(boxesReadied); };
    seams.menuWindows.insert(QStringLiteral("mnuPartition"), [] { radio::showPartitionWindow(); });
    seams.menuWindows.insert(QStringLiteral("mnuIrsetup"), radio::showInfraRedWindow);
    // The same function serves the menu entry and the opener, so both routes behave alike.
    WindowRegistry::setOpener(QStringLiteral("InfraRed"), radio::showInfraRedWindow);
    // showProfileEditor returns its window; the lambda drops that pointer.
    seams.menuWindows.insert(QStringLiteral("mnuProfile"), [] { radio::showProfileEditor(); });
    WindowRegistry::setOpener(QStringLiteral("ProfileEditor"), [] { radio::showProfileEditor(); });
    seams.menuWindows.insert(QStringLiteral("mnuRelay"), radio::showRelayWindow);
    // Only the diagnostic console opens these, by name.
    WindowRegistry::setOpener(QStringLiteral("CFL"), radio::showCflWindow);
    WindowRegistry::setOpener(QStringLiteral("frmKVCUB485"), radio::showCurtainWindow);
    seams.menuWindows.insert(QStringLiteral("mnuMapping"), [] { radio::showMappingWindow(); });
    radio::installDiagramPreview();
    // The link-unit window shows its diagram through this name.
    WindowRegistry::setOpener(QStringLiteral("KivlinkDiagram"),
                              [] { radio::frmKivDiagram::instance().cmdShowKivlinkDiag_Click(); });
}

}  // namespace kestal
