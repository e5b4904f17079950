/*
 * Connects the wired device windows to the main program at start: menu names get functions that
 * open a window, and device type codes get functions that pass a setup announcement to a window's
 * mailbox. It also registers the clone dialog, with the wall-plate window as a source.
 */
#include "wired_plates_registration.h"

#include "can_discover_window.h"
#include "clone_plate_window.h"
#include "common/window_registry.h"
#include "dmx_gateway_window.h"
#include "link/setup_mode_router.h"
#include "link_unit_window.h"
#include "main_window_seams.h"
#include "wired_setup_window.h"

namespace kestal {

void registerWiredPlatesSubsystem() {
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuCanPlateSetup"), showCanPlateSetup);
    // The announcement goes to the window's mailbox; the window is made, hidden, when it is not loaded.
    registerSetupWindow(wallPlateProfile().typeCode, [](int value) {
        // A number of 1 or more in the mailbox makes the window answer the announcement through
        // PlateInSetup().
        WindowRegistry::instance<CanPlateSetup>()->setSetupMailbox(QString::number(value));
    });
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuCanLink"), showCanLink);
    registerSetupWindow(3, [](int value) {
        WindowRegistry::instance<frmCanLink>()->setSetupMailbox(QString::number(value));
    });
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuZIDMX"), showCanDmxSetup);
    registerSetupWindow(5, [](int value) {
        WindowRegistry::instance<frmCanDMXSetup>()->setSetupMailbox(QString::number(value));
    });
    registerClonePlateDialog();
    registerCloneSourceWindow<CanPlateSetup>(wallPlateProfile());
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuAutoDiscover"), showCanDiscover);
}

}  // namespace kestal
