#pragma once
// A clock for tests: time stands still while the program is busy and jumps ahead to the next deadline
// or scheduled event once nothing has happened for a short real grace period. Deadlines of seconds
// pass in milliseconds, and a reply that really arrives is never taken for a time-out: the grace counts
// only time in which neither the test nor its helper processes worked or were kept waiting by a busy
// machine.
#include "common/clock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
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

// A wait in which time cannot move on: the program keeps raising events (an error that repeats, a
// timer that restarts itself at once) so that the grace never passes and no deadline ever comes. After
// a bound of rounds of events (or of real time) with the clock standing still the clock gives up: it
// reports the wait and the test through the report set here (the test runner's fails the test), and
// from then on time jumps to each deadline at once, so that the test ends in seconds instead of
// hanging its program.
using StillClockReport = std::function<void(const QString& text)>;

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

    // Where a clock that gave up says so (by default a critical message); gives the report it replaces.
    static StillClockReport setStillClockReport(StillClockReport report);
    // How many rounds of events a wait may keep the clock still before it gives up; a test of the
    // giving up itself makes it small.
    void setStillRoundsLimit(qint64 rounds) { stillRoundsLimit_ = rounds; }
    // Whether this clock gave up on a wait (see StillClockReport).
    bool gaveUp() const { return gaveUp_; }

  private:
    struct Scheduled {
        qint64 at;
        quint64 order;
        QPointer<QObject> context;
        bool hasContext;
        std::function<void()> action;
    };
    void advanceTo(qint64 ms);
    // Runs the events posted so far (and, in order, before them).
    void runPostedEvents();
    void giveUp(qint64 deadlineMs, qint64 rounds, qint64 realMs);
    // The busy times of this process and its helpers, read at most a few milliseconds ago.
    qint64 recentBusyMs();

    qint64 now_ = 1000000;
    int graceMs_;
    CountedTraffic* traffic_ = nullptr;
    std::function<bool()> quietWhen_;
    quint64 nextOrder_ = 0;
    std::vector<Scheduled> scheduled_;
    qint64 stillRoundsLimit_;
    bool gaveUp_ = false;
    qint64 busyReading_ = 0;
    QElapsedTimer busyReadAt_;
};

}  // namespace kestal::test
