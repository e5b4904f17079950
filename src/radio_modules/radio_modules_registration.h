#pragma once
// Subsystem 5 (radio module configuration) joins the program: the volt-free and PIR window the main
// window prepares per menu item, the "Partition Setup" and "Nodix Setup" items, and the diagrams'
// preview window.
namespace kestal {

void registerRadioModulesSubsystem();

}  // namespace kestal
