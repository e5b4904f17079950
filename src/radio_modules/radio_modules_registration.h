#pragma once
// Radio module configuration joins the program: the volt-free and PIR window the main
// window prepares per menu item, the "Partition Setup", "Infra Red Setup", "Profile Editor", "Relay
// Module Setup" and "Nodix Setup" items, the windows the console opens by name, and the diagrams'
// preview window.
namespace kestal {

void registerRadioModulesSubsystem();

}  // namespace kestal
