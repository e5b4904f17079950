#include "placeholder_main_window.h"
#include "startup_seams.h"

#include "database/room_map.h"

namespace kestal {

StartupSeams defaultStartupSeams() {
    StartupSeams seams;
    seams.registerMainWindowHooks = registerPlaceholderMainWindowHooks;
    seams.showMainWindow = showPlaceholderMainWindow;
    seams.hideMainWindow = hidePlaceholderMainWindow;
    seams.makeRoomMap = [] { makeRoomMap(); };
    return seams;
}

}  // namespace kestal
