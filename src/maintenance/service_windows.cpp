/*
 * Hooks the show functions of the maintenance windows into the main window's menu table and into
 * the window registry, where a name finds its opener.
 */
#include "service_windows.h"

#include "common/window_registry.h"
#include "kiv4_options_window.h"
#include "kiv4_test_window.h"
#include "main_window_seams.h"
#include "restore_window.h"

namespace kestal {

void registerServiceWindows() {
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuRestore"), showRestoreWindow);
    WindowRegistry::setOpener(QStringLiteral("frmKiv4Opt"), showKiv4OptionsWindow);
    WindowRegistry::setOpener(QStringLiteral("KIV4Test"), showKiv4TestWindow);
}

}  // namespace kestal
