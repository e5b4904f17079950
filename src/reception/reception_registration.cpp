/*
 * Plugs the reception windows into the hooks of the shell and the link by assigning functions to
 * them, so a window is shown or updated only when its hook runs. One function fills shared hooks
 * directly; the other returns a set of callbacks for the start-up to call.
 */
#include "reception_registration.h"

#include "common/window_registry.h"
#include "link/link_hooks.h"
#include "reception_desk.h"
#include "reception_mode.h"
#include "shell/main_window.h"
#include "shell/main_window_seams.h"
#include "unlock_window.h"

namespace kestal {

void registerReceptionSubsystem() {
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuReception"), showReceptionMode);
    unlockMainWindowOpener() = showMainWindow;
    // showReceptionDesk hands back the desk, so both updates go to the window just shown.
    receptionDeskUpdate() = [] {
        ReceptionDesk* desk = showReceptionDesk();
        desk->refreshOptions();
        desk->mkChannelList();
    };
    // A desk that was never opened has nothing to paint.
    linkHooks().updateKeyCaps = [] {
        if (ReceptionDesk* desk = WindowRegistry::loaded<ReceptionDesk>())
            desk->updateKeyCaps();
    };
}

ReceptionDeskSeam receptionDeskStartupSeam() {
    ReceptionDeskSeam seam;
    seam.startsInReceptionDesk = [] { return receptionSettings().startsInReceptionDesk(); };
    seam.show = [] { showReceptionDesk(); };
    seam.refreshOptions = [] { WindowRegistry::instance<ReceptionDesk>()->refreshOptions(); };
    return seam;
}

}  // namespace kestal
