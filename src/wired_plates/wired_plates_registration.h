#pragma once
// The wired plates' part of the program: the menu item of the wall-plate window and the answer to a
// wall plate that announces setup mode. The program calls this once at start.

namespace kestal {

void registerWiredPlatesSubsystem();

}  // namespace kestal
