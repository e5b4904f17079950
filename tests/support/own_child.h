#pragma once
// Signals for the processes a test started, and only for them. A process id is surely the test's own
// child only while that child runs: once it has ended and is reaped its id may be another process's,
// and 0 and negative ids name whole process groups (0: the test program's own, with its runner and
// every sibling of a parallel run; -1: every process the test may signal). Plain POSIX, for the tests
// of both libraries and the benchmarks.
#include <sys/types.h>

namespace kestal::test {

// Whether `pid` is a child of this process that has not ended (a stopped child has not).
bool isRunningChild(pid_t pid);

// Sends `signal` to `pid` only when it is a running child of this process; whether it was sent.
bool signalRunningChild(pid_t pid, int signal);

// While it lives, the processes that the test's children leave behind when they end (their own
// children) become children of this process, so that the test may wait for them and signal them as its
// own (see isRunningChild).
class AdoptedOrphans {
  public:
    AdoptedOrphans();
    ~AdoptedOrphans();
    AdoptedOrphans(const AdoptedOrphans&) = delete;
    AdoptedOrphans& operator=(const AdoptedOrphans&) = delete;

    // Whether the system took this process as the one that adopts them.
    bool isReady() const { return ready_; }

  private:
    bool ready_ = false;
    int before_ = 0;
};

// The state the system shows for `pid` ('R' running, 'S' sleeping, 'T' stopped, 'Z' ended but not yet
// reaped, ...), or 0 when no process has that id.
char processState(pid_t pid);

// Reaps the ended child `pid`, waiting at most `timeoutMs` for it to end; whether it was reaped.
bool reapChild(pid_t pid, int timeoutMs);

}  // namespace kestal::test
