#include "wired_modules_registration.h"

#include "common/window_registry.h"
#include "link/link_hooks.h"
#include "link/setup_mode_router.h"
#include "main_window_seams.h"
#include "wired_pir_window.h"

namespace kestal {

void registerWiredModuleWindows() {
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuWiredPIR"), showWiredPir);
    registerSetupWindow(kPirTypeCode, [](int value) {
        WindowRegistry::instance<WiredPirWindow>()->setSetupMailbox(QString::number(value));
    });
    linkHooks().untickWiredPirAutoUpdate = [] {
        if (auto* window = WindowRegistry::loaded<WiredPirWindow>())
            window->untickAutoUpdate();
    };
}

}  // namespace kestal
