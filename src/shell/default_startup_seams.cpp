/*
 * Fills the startup hooks with the real functions: three are assigned directly, makeRoomMap goes
 * through a lambda that returns nothing.
 */
#include "main_window.h"
#include "startup_seams.h"

#include "database/room_map.h"

namespace kestal {

StartupSeams defaultStartupSeams() {
    StartupSeams seams;
    seams.registerMainWindowHooks = registerMainWindowHooks;
    seams.showMainWindow = showMainWindow;
    seams.hideMainWindow = hideMainWindow;
    seams.makeRoomMap = [] { makeRoomMap(); };
    return seams;
}

}  // namespace kestal
