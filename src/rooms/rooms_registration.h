#pragma once
// Subsystem 4 (rooms, channels and scenes) joins the program: the main window's "Channel Controls"
// item opens the room editor, and the project's option bit shows or hides its Ignore Options button.
namespace kestal {

void registerRoomsSubsystem();

}  // namespace kestal
