#include "reception_registration.h"

#include "reception_mode.h"
#include "shell/main_window.h"
#include "shell/main_window_seams.h"
#include "unlock_window.h"

namespace kestal {

void registerReceptionSubsystem() {
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuReception"), showReceptionMode);
    unlockMainWindowOpener() = showMainWindow;
}

}  // namespace kestal
