#pragma once
// Program-wide flags of the application that more than one subsystem reads or writes.

namespace kestal {

// While set, unloading the main window asks whether to quit. Set at start-up; cleared around every
// unload and reload of the main window that is no quit (opening, saving or restoring a project,
// changing the COM port).
inline bool gConfirmExit = false;

}  // namespace kestal
