#pragma once
// A clock for tests: time stands still while the program is busy and jumps ahead to the next deadline
// or scheduled event once nothing has happened for a short real grace period. Deadlines of seconds
// pass in milliseconds, and a reply that really arrives is never taken for a time-out: the grace counts
// only time in which neither the test nor its helper processes worked or were kept waiting by a busy
// machine.
#include "common/clock.h"

#include <QPointer>
#include <vector>

namespace kestal::test {

class VirtualClock final : public Clock {
  public:
    // Installs itself as the program's clock; the destructor restores the steady clock.
    explicit VirtualClock(int graceMs = 40);
    ~VirtualClock() override;

    qint64 nowMs() const override { return now_; }
    void processEventsUntil(qint64 deadlineMs, const std::function<bool()>& done) override;
    void callAt(qint64 atMs, QObject* context, std::function<void()> action) override;
    // Time moves on at once; what falls due runs at the next event processing.
    void blockFor(qint64 ms) override { now_ += qMax<qint64>(0, ms); }

    // Moves time on by `ms`, running what falls due.
    void advance(qint64 ms);
    // The real idle time after which time jumps (longer for a slow peer).
    void setGraceMs(int ms) { graceMs_ = ms; }
    // For a test that can tell when nothing real is on its way (every byte sent has arrived and every
    // answer was taken): while that holds after the pending events ran, time jumps without waiting
    // out the grace. Empty (the default) leaves the grace alone.
    void setQuietWhen(std::function<bool()> quiet) { quietWhen_ = std::move(quiet); }

  private:
    struct Scheduled {
        qint64 at;
        quint64 order;
        QPointer<QObject> context;
        bool hasContext;
        std::function<void()> action;
    };
    void advanceTo(qint64 ms);

    qint64 now_ = 1000000;
    int graceMs_;
    std::function<bool()> quietWhen_;
    quint64 nextOrder_ = 0;
    std::vector<Scheduled> scheduled_;
};

}  // namespace kestal::test
