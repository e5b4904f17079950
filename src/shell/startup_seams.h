#pragma once
// What the start-up needs of parts of the program that are built elsewhere or later: the main window,
// the room name tables, the reception desk and the firmware window. An unset seam is skipped.
#include "make_hex_job.h"
#include "upgrade_swap.h"

#include <functional>

namespace kestal {

struct ReceptionDeskSeam {
    // The reception settings' "Start in Reception Desk Mode".
    std::function<bool()> startsInReceptionDesk;
    // Shows the reception desk window; applies the reception settings to it.
    std::function<void()> show;
    std::function<void()> refreshOptions;
};

struct StartupSeams {
    // Main window: registers its link hooks (status panels, activation, reload). Runs first, so the
    // link choice can write the status panels before the window is loaded.
    std::function<void()> registerMainWindowHooks;
    // Main window: loads it (its loading opens the COM port when that is the link) and shows it.
    std::function<void()> showMainWindow;
    std::function<void()> hideMainWindow;
    // Project database: rebuilds the room and channel name tables from the open project.
    std::function<void()> makeRoomMap;
    ReceptionDeskSeam receptionDesk;
    // Maintenance: the firmware window the developer mode hands the hex file to.
    FirmwareBatchWindowFactory firmwareWindow;
    // The upgrade's access test; tests replace it, since they run with every right.
    std::function<bool(const QString& folder, const QString& programFile)> upgradeAccessCheck =
        canReplaceProgram;
};

// The seams of this program: the main window and the room name tables; the others are wired as their
// owners land.
StartupSeams defaultStartupSeams();

}  // namespace kestal
