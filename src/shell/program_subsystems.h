#pragma once
// The program is assembled from every subsystem: each registers its windows, menu items and hooks with
// the shell, which knows none of the later ones itself.

namespace kestal {

// Registers every subsystem in the order the program's menus and hooks expect.
void registerProgramSubsystems();

}  // namespace kestal
