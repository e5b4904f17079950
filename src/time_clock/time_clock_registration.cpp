#include "time_clock_registration.h"

#include "events_window.h"
#include "main_window_seams.h"

namespace kestal {

void registerTimeClockSubsystem() {
    mainWindowSeams().menuWindows.insert(QStringLiteral("mnuEventsTZ4"), showEventsWindow);
}

}  // namespace kestal
