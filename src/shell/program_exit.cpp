/*
 * Gathers the requests to end the program and closes the link at most once on the way out. The
 * first request fixes the exit status; later ones can only add that the link is already closed,
 * which shutDown() then respects.
 */
#include "program_exit.h"

#include "link/bridge_state.h"
#include "link/link_hooks.h"
#include "link/link_shutdown.h"
#include "link/receive_decoder.h"

#include <QCoreApplication>

namespace kestal {

void ProgramExit::request(int status, bool linkClosed) {
    if (!requested_)
        status_ = status;
    requested_ = true;
    linkClosed_ = linkClosed_ || linkClosed;
    // Qt ignores exit() while no event loop runs, so requested_ has to remember a request made
    // during the start-up.
    QCoreApplication::exit(status_);
}

void ProgramExit::shutDown() {
    if (shutDown_)
        return;
    // Set before the work, so a call made while the link is closing returns at once.
    shutDown_ = true;
    stopReceiveTimer();
    if (!linkClosed_)
        closeOpenLink();
    linkClosed_ = true;
}

void ProgramExit::reset() {
    *this = ProgramExit();
}

ProgramExit& programExit() {
    static ProgramExit exit;
    return exit;
}

void registerProgramExitHooks() {
    LinkHooks& hooks = linkHooks();
    hooks.quitProgram = [] { programExit().request(0, true); };
    // The user chose to end after the bridge was lost: nothing is left to close gently.
    hooks.endProgram = [] {
        gExiting = true;
        programExit().request(0, false);
    };
}

}  // namespace kestal
