#include "virtual_clock.h"

#include "peer_activity.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace kestal::test {

namespace {

// How long past the grace time waits for a helper process that keeps working, and how often it looks.
constexpr qint64 kBusyPeerLimitMs = 5000;
constexpr qint64 kBusyPeerPollMs = 2;

}  // namespace

VirtualClock::VirtualClock(int graceMs) : graceMs_(graceMs) {
    setClock(this);
}

VirtualClock::~VirtualClock() {
    setClock(nullptr);
}

void VirtualClock::processEventsUntil(qint64 deadlineMs, const std::function<bool()>& done) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (done())
        return;
    // Give real input and output (a pty, a socket, another process) a moment to arrive. Only quiet time
    // counts: time in which this thread or a helper process worked or stood waiting for a processor is
    // added to the grace, and time does not jump while a helper still has work, up to a limit for one
    // that never rests.
    QElapsedTimer real;
    real.start();
    const qint64 busyAtStart = peer_activity::busyMs();
    bool endedQuiet = false;
    for (;;) {
        if (quietWhen_ && quietWhen_()) {
            endedQuiet = true;
            break;
        }
        const qint64 quietMs = real.elapsed() - (peer_activity::busyMs() - busyAtStart);
        qint64 waitMs = graceMs_ - quietMs;
        if (waitMs <= 0) {
            if (real.elapsed() >= graceMs_ + kBusyPeerLimitMs || !peer_activity::anyPeerBusy())
                break;
            waitMs = kBusyPeerPollMs;
        }
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(static_cast<int>(std::min<qint64>(waitMs, kBusyPeerLimitMs)));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (done())
            return;
    }
    // The grace can run out while this thread stands still outside the event loop with no processor or
    // run-queue time to show for it (reading the busy times was seen to take 90 ms on a loaded machine):
    // what fell due meanwhile, such as the poll that takes a reply already waiting, runs before silence
    // counts as a time-out.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (done())
        return;
    // What those events sent is on its way now: it gets its grace like anything else.
    if (endedQuiet && !quietWhen_()) {
        processEventsUntil(deadlineMs, done);
        return;
    }
    qint64 target = deadlineMs;
    for (const Scheduled& s : scheduled_)
        target = std::min(target, s.at);
    advanceTo(std::max(target, now_));
}

void VirtualClock::callAt(qint64 atMs, QObject* context, std::function<void()> action) {
    if (atMs <= now_) {
        if (context)
            QTimer::singleShot(0, context, std::move(action));
        else
            QTimer::singleShot(0, std::move(action));
        return;
    }
    scheduled_.push_back({atMs, nextOrder_++, context, context != nullptr, std::move(action)});
}

void VirtualClock::advance(qint64 ms) {
    advanceTo(now_ + ms);
}

void VirtualClock::advanceTo(qint64 ms) {
    now_ = std::max(now_, ms);
    for (;;) {
        auto due = std::min_element(scheduled_.begin(), scheduled_.end(), [](const auto& a, const auto& b) {
            return a.at != b.at ? a.at < b.at : a.order < b.order;
        });
        if (due == scheduled_.end() || due->at > now_)
            return;
        Scheduled item = std::move(*due);
        scheduled_.erase(due);
        if (!item.hasContext || item.context)
            item.action();
    }
}

}  // namespace kestal::test
