#pragma once
// Waiting without blocking the windows: events are processed while a condition is awaited, so replies
// are decoded, timers run and Cancel buttons work. Every wait has a deadline on the program's clock.
#include <QtGlobal>
#include <functional>

namespace kestal {

// Where a wait stands in the program (its caller's function, file and line, filled in at the call), so
// that a test's clock can name a wait that never lets time move.
struct WaitSite {
    const char* function = __builtin_FUNCTION();
    const char* file = __builtin_FILE();
    int line = __builtin_LINE();
};

// Processes events until `done` holds or the clock reaches deadlineMs. The condition is tested before the
// deadline in each round: a condition that holds when the wait looks again is met, also when the clock
// passed the deadline meanwhile (a handler that ran in the wait, such as a question another window
// asked, held it up while the answer arrived). Returns true when the condition was met. A stray of a
// running transfer (event_loop_rule.h) waits for nothing: its wait ends at once, unmet.
bool waitUntil(const std::function<bool()>& done, qint64 deadlineMs, WaitSite site = {});
// The same, with the deadline given as a time from now.
bool waitFor(const std::function<bool()>& done, qint64 timeoutMs, WaitSite site = {});
// Processes events until more than `ms` have passed.
void pauseFor(qint64 ms, WaitSite site = {});
// The innermost wait under way (waits nest: a handler run inside one may wait itself), or nullptr.
const WaitSite* currentWait();
// Whether the events handled now are those of the innermost wait itself, not of a dialog or a round of
// pending events opened inside it.
bool isHandlingWaitEvents();
// Blocks the program for `ms` without processing events: a fixed pace a device needs, during which no
// handler may run.
void blockFor(qint64 ms);
// Processes the events that are pending now, without waiting for more. A stray of a running transfer
// processes none (event_loop_rule.h).
void processPendingEvents();

// How deeply the program's event loops nest where the code runs now: each wait, each round of pending
// events and each dialog of the services handles its events one level deeper than the code that
// started it. A transfer's own code is told by it from the handlers that run inside its waits.
int eventLoopDepth();

// One level of nesting, for as long as it lives: the event loop of a wait, a round of pending events or
// a service's dialog.
class NestedEventLoop {
  public:
    NestedEventLoop();
    ~NestedEventLoop();
    NestedEventLoop(const NestedEventLoop&) = delete;
    NestedEventLoop& operator=(const NestedEventLoop&) = delete;
};

}  // namespace kestal
