/*
 * Connects the wired module windows to the main program by filling its tables of menu windows,
 * setup announcements and clone sources. Menu entries and announcements both reach a window
 * through the WindowRegistry, so a menu click and an announcing module share the same window.
 */
#include "wired_modules_registration.h"

#include "clone_plate_window.h"
#include "common/window_registry.h"
#include "curtain_window.h"
#include "link/link_hooks.h"
#include "link/setup_mode_router.h"
#include "main_window_seams.h"
#include "volt_free_window.h"
#include "wired_pir_window.h"

namespace kestal {

namespace {

// The announcement goes to the window's mailbox; the window is made, hidden, when it is not loaded.
template <class Window>
void answerAnnouncementsIn(int typeCode) {
    // The lambda captures nothing: the window class is fixed by the template argument, so each
    // type code gets its own handler.
    registerSetupWindow(typeCode, [](int value) {
        WindowRegistry::instance<Window>()->setSetupMailbox(QString::number(value));
    });
}

}  // namespace

void registerWiredModuleWindows() {
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuZiVFR"), showVoltFreeWindow);
    answerAnnouncementsIn<VoltFreeWindow>(9);
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuZiCUB"), showCurtainWindow);
    answerAnnouncementsIn<CurtainWindow>(7);
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuWiredPIR"), showWiredPir);
    answerAnnouncementsIn<WiredPirWindow>(kPirTypeCode);
    // Uses loaded rather than instance, so that unticking does not create a window that is not
    // there.
    linkHooks().untickWiredPirAutoUpdate = [] {
        if (auto* window = WindowRegistry::loaded<WiredPirWindow>())
            window->untickAutoUpdate();
    };
    registerCloneSourceWindow<VoltFreeWindow>(*findWiredDeviceProfile(9));
    registerCloneSourceWindow<WiredPirWindow>(*findWiredDeviceProfile(kPirTypeCode));
}

}  // namespace kestal
