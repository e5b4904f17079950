#include "wait.h"

#include "clock.h"
#include "event_loop_rule.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <utility>

namespace kestal {

namespace {

const WaitSite* gCurrentWait = nullptr;
int gEventLoopDepth = 0;
// The depth of the event loop the innermost wait handles its events in, -1 while none does.
int gWaitLoopDepth = -1;

// The condition of a wait is the waiter's: a clock that looks at it while events run (a test's) runs it
// as the code that waits, on the link's state as that code has it.
class AsWaiter {
  public:
    explicit AsWaiter(int depth) : outer_(std::exchange(gEventLoopDepth, depth)) {}
    ~AsWaiter() { gEventLoopDepth = outer_; }
    AsWaiter(const AsWaiter&) = delete;
    AsWaiter& operator=(const AsWaiter&) = delete;

  private:
    const int outer_;
};

}  // namespace

bool waitUntil(const std::function<bool()>& done, qint64 deadlineMs, WaitSite site) {
    if (eventLoopRule().turnsAwayWait && eventLoopRule().turnsAwayWait())
        return false;
    const WaitSite* const outer = std::exchange(gCurrentWait, &site);
    const auto restore = qScopeGuard([outer] { gCurrentWait = outer; });
    const int depth = gEventLoopDepth;
    const auto doneAsWaiter = [&done, depth] {
        const AsWaiter waiter(depth);
        if (eventLoopRule().beforeWaitCondition)
            eventLoopRule().beforeWaitCondition();
        return done();
    };
    for (;;) {
        // The condition first: a handler run meanwhile (a question another window asked, its file dialog)
        // can hold the wait up past its deadline while what it waits for arrived, and that is no time-out.
        if (done())
            return true;
        if (clock().nowMs() >= deadlineMs)
            return false;
        const NestedEventLoop loop;
        const int outerWaitLoop = std::exchange(gWaitLoopDepth, gEventLoopDepth);
        const auto restoreWaitLoop = qScopeGuard([outerWaitLoop] { gWaitLoopDepth = outerWaitLoop; });
        clock().processEventsUntil(deadlineMs, doneAsWaiter);
    }
}

bool waitFor(const std::function<bool()>& done, qint64 timeoutMs, WaitSite site) {
    return waitUntil(done, clock().nowMs() + timeoutMs, site);
}

void pauseFor(qint64 ms, WaitSite site) {
    const qint64 end = clock().nowMs() + ms + 1;
    waitUntil([] { return false; }, end, site);
}

const WaitSite* currentWait() {
    return gCurrentWait;
}

bool isHandlingWaitEvents() {
    return gWaitLoopDepth >= 0 && gWaitLoopDepth == gEventLoopDepth;
}

void blockFor(qint64 ms) {
    clock().blockFor(ms);
}

void processPendingEvents() {
    if (eventLoopRule().skipsPendingEvents && eventLoopRule().skipsPendingEvents())
        return;
    const NestedEventLoop loop;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int eventLoopDepth() {
    return gEventLoopDepth;
}

NestedEventLoop::NestedEventLoop() {
    if (eventLoopRule().enteringEventLoop)
        eventLoopRule().enteringEventLoop();
    ++gEventLoopDepth;
}

NestedEventLoop::~NestedEventLoop() {
    --gEventLoopDepth;
    if (eventLoopRule().leftEventLoop)
        eventLoopRule().leftEventLoop();
}

}  // namespace kestal
