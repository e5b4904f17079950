#pragma once
// The main window's menu items that do more than show a window: the Profile Editor's expert warning,
// the Fade Rates window in its free mode, the volt-free window prepared for one of its two roles, and
// the room report with its file choice. Each uses the window or procedure its subsystem registered
// (main_window_seams.h).
#include "volt_free_preparation.h"

#include <QString>

namespace kestal {

// Whether a menu item has what it needs: items whose window or procedure is not registered are offered
// disabled.
bool isMenuItemAvailable(const QString& itemName);
// Runs an item that just shows its registered window (or runs its registered procedure).
void showMenuWindow(const QString& itemName);

// Controls > Profile Editor: the warning until the user confirms it once in a run, then the editor.
void profileEditorClick();
// Controls > Fade Rates: the window works on the current address and stores nothing.
void fadeRatesClick();
// Controls > Wireless Products > Volt Free Setup / PIR Module.
void voltFreeClick(VoltFreeRole role);
// Reports > Room Report: the file dialog proposes "<project> Room Report" (or "Room Report"); a report
// written is confirmed. Cancel and failures end it silently.
void roomReportClick();

}  // namespace kestal
