#pragma once
// The hand-held remote's part of the program: its menu window "KVH Smart Setup" and the logo editor
// that window opens.
namespace kestal {

// Registers the remote's windows with the main window. Called once at start.
void registerRemoteSubsystem();

}  // namespace kestal
