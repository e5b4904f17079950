#pragma once
// Maintenance's part of the program: its menu items, the link window's developer buttons and the
// opener of the web upgrade window. The program calls this once at start.
namespace kestal {

void registerMaintenanceSubsystem();

}  // namespace kestal
