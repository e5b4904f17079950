#include "rooms_registration.h"

#include "channel_window.h"
#include "shell/main_window_seams.h"

namespace kestal {

void registerRoomsSubsystem() {
    MainWindowSeams& seams = mainWindowSeams();
    seams.menuWindows.insert(QStringLiteral("mnuChannelControls"), [] { rooms::showChannelWindow(); });
    seams.roomReport = rooms::room_report;
    seams.showIgnoreOptionsButton = rooms::setIgnoreOptionsButtonShown;
}

}  // namespace kestal
