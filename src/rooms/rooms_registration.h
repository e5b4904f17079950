#pragma once
// Rooms, channels and scenes join the program: the main window's "Channel Controls"
// item opens the room editor and "Fade Rates" the Fade Rates window, the project's option bit shows or
// hides the editor's Ignore Options button, and the editor's companions (Fade Rates, Ignore Options,
// Refresh Room) fill its hooks.
namespace kestal {

void registerRoomsSubsystem();

}  // namespace kestal
