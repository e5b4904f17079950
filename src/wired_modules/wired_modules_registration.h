#pragma once
// The wired modules' part of the program: the menu items of their windows and the answers to modules
// that announce setup mode. The program calls this once at start.

namespace kestal {

void registerWiredModuleWindows();

}  // namespace kestal
