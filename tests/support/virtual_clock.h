#pragma once
// A clock for tests: time stands still while the program is busy and jumps ahead to the next deadline
// or scheduled event once nothing has happened for a short real grace period. Deadlines of seconds
// pass in milliseconds, and a reply that really arrives is never taken for a time-out: the grace counts
// only time in which neither the test nor its helper processes worked or were kept waiting by a busy
// machine.
#include "common/clock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <functional>
#include <vector>

namespace kestal::test {

// Real input and output a test can account for byte by byte (a pty pair whose both ends live in the
// test): it tells the clock whether any is still on its way, so that time need not wait out the whole
// grace for bytes that cannot come.
class CountedTraffic {
  public:
    virtual ~CountedTraffic() = default;
    virtual bool onItsWay() const = 0;
    // The whole grace passed in silence with bytes counted as on their way: they are not coming (a port
    // closed or flushed with them unread), and the counts start level again.
    virtual void giveUpWaiting() = 0;
};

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
    // While `traffic` has nothing on its way, a much shorter grace does; nullptr removes it.
    void setCountedTraffic(CountedTraffic* traffic) { traffic_ = traffic; }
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
    // The busy times of this process and its helpers, read at most a few milliseconds ago.
    qint64 recentBusyMs();

    qint64 now_ = 1000000;
    int graceMs_;
    CountedTraffic* traffic_ = nullptr;
    std::function<bool()> quietWhen_;
    quint64 nextOrder_ = 0;
    std::vector<Scheduled> scheduled_;
    qint64 busyReading_ = 0;
    QElapsedTimer busyReadAt_;
};

}  // namespace kestal::test
