#include "placeholder_main_window.h"
#include "startup_seams.h"

namespace kestal {

StartupSeams defaultStartupSeams() {
    StartupSeams seams;
    seams.registerMainWindowHooks = registerPlaceholderMainWindowHooks;
    seams.showMainWindow = showPlaceholderMainWindow;
    seams.hideMainWindow = hidePlaceholderMainWindow;
    return seams;
}

}  // namespace kestal
