#pragma once
// The wired sensor, curtain and input modules' part of the program: their menu items and their answers
// to devices that announce setup mode. The program calls this once at start.

namespace kestal {

void registerWiredModuleWindows();

}  // namespace kestal
