#include "radio_modules_registration.h"

#include "common/window_registry.h"
#include "infra_red_window.h"
#include "partition_window.h"
#include "profile_editor_window.h"
#include "shell/main_window_seams.h"
#include "volt_free_window.h"

namespace kestal {

void registerRadioModulesSubsystem() {
    MainWindowSeams& seams = mainWindowSeams();
    seams.voltFreeWindow = []() -> QWidget* { return radio::voltFreeWindow(); };
    seams.voltFreeRefresh = [] { radio::voltFreeWindow()->cmdRefreshClick(); };
    seams.menuWindows.insert(QStringLiteral("mnuPartition"), [] { radio::showPartitionWindow(); });
    seams.menuWindows.insert(QStringLiteral("mnuIrsetup"), radio::showInfraRedWindow);
    WindowRegistry::setOpener(QStringLiteral("InfraRed"), radio::showInfraRedWindow);
    seams.menuWindows.insert(QStringLiteral("mnuProfile"), [] { radio::showProfileEditor(); });
    WindowRegistry::setOpener(QStringLiteral("ProfileEditor"), [] { radio::showProfileEditor(); });
}

}  // namespace kestal
