#pragma once
// Maintenance's part of the program: its menu items (the diagnostic console among them), the traffic
// log's hook, its windows' openers by name, the link window's developer buttons, the opener
// of the web upgrade window and the main window's firmware "Upgrade". The program calls this once at
// start.

namespace kestal {

void registerMaintenanceSubsystem();

}  // namespace kestal
