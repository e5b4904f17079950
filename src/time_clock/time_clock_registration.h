#pragma once
// The time clock's part of the program: its windows behind the main window's Time Clock menu.
namespace kestal {

// Registers the time clock's menu windows with the main window; called once before start-up.
void registerTimeClockSubsystem();

}  // namespace kestal
