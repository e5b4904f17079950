#pragma once
// The reception desk's part of the program: its menu window and what it opens of the shell.
namespace kestal {

// Registers the settings window as the main menu's "Reception Mode" and lets the unlock window show
// the main window. The program calls it once at start.
void registerReceptionSubsystem();

}  // namespace kestal
