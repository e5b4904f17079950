#include "radio_modules_registration.h"

#include "diagram_preview_window.h"
#include "mapping_window.h"
#include "partition_window.h"
#include "shell/main_window_seams.h"
#include "volt_free_window.h"

namespace kestal {

void registerRadioModulesSubsystem() {
    MainWindowSeams& seams = mainWindowSeams();
    seams.voltFreeWindow = []() -> QWidget* { return radio::voltFreeWindow(); };
    seams.voltFreeRefresh = [] { radio::voltFreeWindow()->cmdRefreshClick(); };
    seams.menuWindows.insert(QStringLiteral("mnuPartition"), [] { radio::showPartitionWindow(); });
    seams.menuWindows.insert(QStringLiteral("mnuMapping"), [] { radio::showMappingWindow(); });
    radio::installDiagramPreview();
}

}  // namespace kestal
