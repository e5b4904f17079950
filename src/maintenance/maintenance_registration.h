#pragma once
// Registers the maintenance subsystem's windows with the main window; the program calls it at start.

namespace kestal {

void registerMaintenanceSubsystem();

}  // namespace kestal
