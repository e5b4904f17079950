#include "own_child.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace kestal::test {

bool isRunningChild(pid_t pid) {
    if (pid <= 0)
        return false;
    // Asks without reaping: the child's state stays for whoever waits for it. A process that is no
    // child of this one (or one already reaped) fails with ECHILD; an ended child reports its pid.
    siginfo_t info{};
    int result = 0;
    do {
        result = ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (result != 0 && errno == EINTR);
    return result == 0 && info.si_pid == 0;
}

bool signalRunningChild(pid_t pid, int signal) {
    return isRunningChild(pid) && ::kill(pid, signal) == 0;
}

AdoptedOrphans::AdoptedOrphans() {
    ::prctl(PR_GET_CHILD_SUBREAPER, &before_);
    ready_ = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
}

AdoptedOrphans::~AdoptedOrphans() {
    if (ready_)
        ::prctl(PR_SET_CHILD_SUBREAPER, before_);
}

char processState(pid_t pid) {
    if (pid <= 0)
        return 0;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The state follows the program's name, which may hold blanks and brackets: its last ')'.
    const auto end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() ? line[end + 2] : 0;
}

bool reapChild(pid_t pid, int timeoutMs) {
    if (pid <= 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const pid_t reaped = ::waitpid(pid, nullptr, WNOHANG);
        if (reaped == pid)
            return true;
        if (reaped < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace kestal::test
