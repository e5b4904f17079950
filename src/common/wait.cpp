#include "wait.h"

#include "clock.h"

#include <QCoreApplication>

namespace kestal {

bool waitUntil(const std::function<bool()>& done, qint64 deadlineMs) {
    for (;;) {
        if (clock().nowMs() >= deadlineMs)
            return false;
        if (done())
            return true;
        clock().processEventsUntil(deadlineMs, done);
    }
}

bool waitFor(const std::function<bool()>& done, qint64 timeoutMs) {
    return waitUntil(done, clock().nowMs() + timeoutMs);
}

void pauseFor(qint64 ms) {
    const qint64 end = clock().nowMs() + ms + 1;
    waitUntil([] { return false; }, end);
}

void blockFor(qint64 ms) {
    clock().blockFor(ms);
}

void processPendingEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace kestal
