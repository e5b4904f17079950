/*
 * Supplies the program's time, waits and delayed calls through one replaceable Clock. clock()
 * returns the installed replacement, or else a steady clock that counts milliseconds from its own
 * construction, so its readings mean something only relative to each other.
 */
#include "clock.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <chrono>

namespace kestal {

namespace {

qint64 monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

SteadyClock& steadyClock() {
    static SteadyClock clock;
    return clock;
}

Clock* gClock = nullptr;

}  // namespace

SteadyClock::SteadyClock() : originNs_(monotonicNs()) {}

qint64 SteadyClock::nowMs() const {
    return (monotonicNs() - originNs_) / 1000000;
}

void SteadyClock::processEventsUntil(qint64 deadlineMs, const std::function<bool()>&) {
    const qint64 remaining = deadlineMs - nowMs();
    if (remaining <= 0)
        return;
    // The timer only makes the blocking call return at the deadline when nothing else happens.
    QTimer wake;
    wake.setSingleShot(true);
    // The extra millisecond aims the wake just past the deadline, and the cap keeps the value
    // within an int: 1 << 30 ms is about 12 days.
    wake.start(static_cast<int>(qMin<qint64>(remaining + 1, 1 << 30)));
    // Returns after one batch of events, possibly well before the deadline, so a waiter has to
    // call again in a loop.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void SteadyClock::callAt(qint64 atMs, QObject* context, std::function<void()> action) {
    const qint64 delay = qMax<qint64>(0, atMs - nowMs());
    QTimer::singleShot(static_cast<int>(qMin<qint64>(delay, 1 << 30)), context, std::move(action));
}

void SteadyClock::blockFor(qint64 ms) {
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

Clock& clock() {
    return gClock ? *gClock : steadyClock();
}

void setClock(Clock* replacement) {
    gClock = replacement;
}

}  // namespace kestal
