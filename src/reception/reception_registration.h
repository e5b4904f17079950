#pragma once
// The reception desk's part of the program: its menu window, what it opens of the shell, the desk's
// highlight for the decoder, and the desk as the start-up window.
#include "shell/startup_seams.h"

namespace kestal {

// Registers the settings window as the main menu's "Reception Mode", lets the unlock window show the
// main window, has the settings window's panel button show and update the desk, and has the decoder's
// status lines refresh the desk's highlight. The program calls it once at start.
void registerReceptionSubsystem();

// The start-up's desk: whether the settings start the program as the desk ("Enable" above 0), showing
// it, and laying it out.
ReceptionDeskSeam receptionDeskStartupSeam();

}  // namespace kestal
