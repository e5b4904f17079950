/*
 * Enters two openers into shared seam objects; the menu one fetches its window only when called,
 * then raises and activates it to bring it forward.
 */
#include "remote_registration.h"

#include "common/window_registry.h"
#include "kvhh_window.h"
#include "logo_edit_window.h"
#include "remote_seams.h"
#include "shell/main_window_seams.h"

namespace kestal {

void registerRemoteSubsystem() {
    mainWindowSeams().menuWindows[QStringLiteral("mnuKVHH")] = [] {
        auto* window = WindowRegistry::instance<KvhhWindow>();
        window->show();
        window->raise();
        window->activateWindow();
    };
    remoteSeams().showLogoEditor = showLogoEditor;
}

}  // namespace kestal
