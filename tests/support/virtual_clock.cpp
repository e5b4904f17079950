#include "virtual_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace kestal::test {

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
    // Give real input and output (a pty, a socket, another process) a moment to arrive.
    QElapsedTimer real;
    real.start();
    while (real.elapsed() < graceMs_) {
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(static_cast<int>(qMax<qint64>(1, graceMs_ - real.elapsed())));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (done())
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
