#include "maintenance_registration.h"

#include "bootloader_callers.h"
#include "main_window_seams.h"

namespace kestal {

void registerMaintenanceSubsystem() {
    mainWindowSeams().showUpgradeAll = showFirmwareUpgradeAll;
}

}  // namespace kestal
