#include "wired_plates_registration.h"

#include "common/window_registry.h"
#include "link/setup_mode_router.h"
#include "main_window_seams.h"
#include "wired_setup_window.h"

namespace kestal {

void registerWiredPlatesSubsystem() {
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuCanPlateSetup"), showCanPlateSetup);
    // The announcement goes to the window's mailbox; the window is made, hidden, when it is not loaded.
    registerSetupWindow(wallPlateProfile().typeCode, [](int value) {
        WindowRegistry::instance<CanPlateSetup>()->setSetupMailbox(QString::number(value));
    });
}

}  // namespace kestal
