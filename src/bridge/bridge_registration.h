#pragma once
// The bridge's part of the program: its menu windows and the windows the console opens by name. The
// program calls this once at start.

namespace kestal {

void registerBridgeSubsystem();

}  // namespace kestal
