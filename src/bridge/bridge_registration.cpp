#include "bridge_registration.h"

#include "bridge_holiday_window.h"
#include "bridge_window.h"
#include "common/window_registry.h"
#include "holiday_diag_window.h"
#include "shell/main_window_seams.h"

namespace kestal {

void registerBridgeSubsystem() {
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuCan"), showBridgeWindow);
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuBridgeHoliday"), showBridgeHolidayWindow);
    // The console's "MKHOLIDAY" is the only way to the log generator.
    WindowRegistry::setOpener(QStringLiteral("frmHolidayDiag"), showHolidayDiagWindow);
}

}  // namespace kestal
