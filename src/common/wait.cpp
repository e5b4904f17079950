#include "wait.h"

#include "clock.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <utility>

namespace kestal {

namespace {

const WaitSite* gCurrentWait = nullptr;

}  // namespace

bool waitUntil(const std::function<bool()>& done, qint64 deadlineMs, WaitSite site) {
    const WaitSite* const outer = std::exchange(gCurrentWait, &site);
    const auto restore = qScopeGuard([outer] { gCurrentWait = outer; });
    for (;;) {
        if (clock().nowMs() >= deadlineMs)
            return false;
        if (done())
            return true;
        clock().processEventsUntil(deadlineMs, done);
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

void blockFor(qint64 ms) {
    clock().blockFor(ms);
}

void processPendingEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace kestal
