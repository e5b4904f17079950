/*
 * Ties menu item names to the functions that show the time clock's windows.
 */
#include "time_clock_registration.h"

#include "events_window.h"
#include "macro_window.h"
#include "main_window_seams.h"
#include "map_tz4_window.h"

namespace kestal {

void registerTimeClockSubsystem() {
    // Each function is stored, not called, so registering opens no window.
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuEventsTZ4"), showEventsWindow);
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuMacroTZ4"), showMacroWindow);
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuMapTZ4"), showMapTz4Window);
}

}  // namespace kestal
