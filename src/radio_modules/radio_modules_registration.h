#pragma once
// Subsystem 5 (radio module configuration) joins the program: the volt-free and PIR window the main
// window prepares per menu item, and the "Partition Setup", "Infra Red Setup" and "Profile Editor" items.
namespace kestal {

void registerRadioModulesSubsystem();

}  // namespace kestal
