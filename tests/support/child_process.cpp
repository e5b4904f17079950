#include "child_process.h"

#include <sys/prctl.h>
#include <unistd.h>
#include <csignal>

namespace kestal::test {

void endWithThisProcess(QProcess& process) {
    const pid_t parent = getpid();
    // Runs in the child between fork and exec: only calls that are safe there.
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The test's process ended before the signal was asked for: it would never come.
        if (::getppid() != parent)
            ::_exit(1);
    });
}

}  // namespace kestal::test
