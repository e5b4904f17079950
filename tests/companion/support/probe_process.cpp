/*
 * Runs a helper program as a child process and talks to it in lines over two pipes. The
 * constructor builds the child's environment, spawns it and waits for its "ready" line, so
 * commands can follow at once. Replies collect in one buffer that both line readers take from, so
 * bytes read past one line are kept for the next. The process id doubles as state: it is positive
 * while the child is unreaped and -1 afterwards, which keeps the destructor from signalling or
 * waiting twice.
 */
#include "probe_process.h"

#include "support/own_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

extern char** environ;

namespace sonaux::test {

ProbeProcess::ProbeProcess(const Environment& environment, bool deferLoad) {
    // A probe that died must fail the test that talks to it, not end the test program.
    ::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const auto& [name, value] : environment) {
            // The "=" belongs to the match: overriding "A" drops "A=0" but keeps "AB=0".
            replaced = replaced || text.rfind(name + "=", 0) == 0;
        }
        if (!replaced) {
            variables.push_back(text);
        }
    }
    for (const auto& [name, value] : environment) {
        variables.push_back(name + "=" + value);
    }
    // These pointers lead into `variables`, which must stay unchanged until the spawn.
    std::vector<char*> envp;
    for (auto& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    int input[2];
    int output[2];
    // Close-on-exec keeps the parent's ends out of the child. If it inherited the write end of its
    // own input, it would never see that input end. The copies made by dup2 below do not carry the
    // flag, so they survive the exec.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::string program = SONAUX_PROBE_PATH;
    std::string library = SONAUX_LIBRARY_PATH;
    std::string defer = "--defer-load";
    std::vector<char*> argv{program.data(), library.data()};
    if (deferLoad) {
        argv.push_back(defer.data());
    }
    argv.push_back(nullptr);
    const int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    // The child's ends are closed here too: while this process held output[1], reading would never
    // report the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    toChild_ = input[1];
    fromChild_ = output[0];
    if (error != 0) {
        throw std::runtime_error(std::string("posix_spawn failed: ") + std::strerror(error));
    }
    if (const std::string ready = readLine(); ready != "ready") {
        throw std::runtime_error("probe did not start: " + ready);
    }
}

ProbeProcess::~ProbeProcess() {
    if (pid_ > 0) {
        kill();
    }
    if (toChild_ >= 0) {
        ::close(toChild_);
    }
    if (fromChild_ >= 0) {
        ::close(fromChild_);
    }
}

void ProbeProcess::send(const std::string& command) {
    const std::string line = command + "\n";
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t wrote = ::write(toChild_, line.data() + done, line.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        // With SIGPIPE ignored, writing to a dead probe fails with EPIPE and arrives here.
        if (wrote <= 0) {
            throw std::runtime_error("probe is gone");
        }
        done += static_cast<std::size_t>(wrote);
    }
}

std::string ProbeProcess::readLine() {
    while (pending_.find('\n') == std::string::npos) {
        if (!readSome()) {
            return "<eof>";
        }
    }
    // With "a\nb" pending, this returns "a" and leaves "b" for the next call.
    const auto end = pending_.find('\n');
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    return line;
}

std::string ProbeProcess::readLineWithin(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (pending_.find('\n') == std::string::npos) {
        // Recomputed each round, so interruptions and partial lines do not extend the limit. Less
        // than a millisecond left rounds down to 0 and counts as a timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd reply{fromChild_, POLLIN, 0};
        const int ready = left.count() > 0 ? ::poll(&reply, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            return "<timeout>";
        }
        if (!readSome()) {
            return "<eof>";
        }
    }
    // A whole line is pending by now, so this cannot block.
    return readLine();
}

bool ProbeProcess::readSome() {
    char buffer[4096];
    ssize_t got = 0;
    do {
        got = ::read(fromChild_, buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        return false;
    }
    pending_.append(buffer, static_cast<std::size_t>(got));
    return true;
}

bool ProbeProcess::stoppedWithin(std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Checked before the deadline, so even a limit of zero looks once.
        if (kestal::test::processState(pid_) == 'T') {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool ProbeProcess::signal(int signal) const {
    return kestal::test::signalRunningChild(pid_, signal);
}

void ProbeProcess::kill() {
    if (pid_ > 0) {
        signal(SIGKILL);
        reap();
    }
}

// The result is the raw status from waitpid, to be read with WIFEXITED and WEXITSTATUS. If sending
// throws, `pid_` is kept and the destructor still ends the probe.
int ProbeProcess::quit() {
    send("quit");
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
}

void ProbeProcess::reap() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

}  // namespace sonaux::test
