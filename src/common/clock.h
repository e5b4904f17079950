#pragma once
// The one clock every deadline and pause takes its time from. Tests replace it with a virtual clock, so
// deadlines of seconds pass in milliseconds.
#include <QtGlobal>
#include <functional>

class QObject;

namespace kestal {

class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic scale (never the time of day).
    virtual qint64 nowMs() const = 0;
    // Processes pending events; when there are none, blocks until one arrives or the clock reaches
    // deadlineMs. `done` tells a virtual clock whether the waiter is already satisfied.
    virtual void processEventsUntil(qint64 deadlineMs, const std::function<bool()>& done) = 0;
    // Runs `action` once the clock has reached atMs, unless `context` was destroyed before.
    virtual void callAt(qint64 atMs, QObject* context, std::function<void()> action) = 0;
    // Blocks the program for `ms` without processing events (a virtual clock only moves on).
    virtual void blockFor(qint64 ms) = 0;
};

// The monotonic clock of the machine.
class SteadyClock final : public Clock {
  public:
    SteadyClock();
    qint64 nowMs() const override;
    void processEventsUntil(qint64 deadlineMs, const std::function<bool()>& done) override;
    void callAt(qint64 atMs, QObject* context, std::function<void()> action) override;
    void blockFor(qint64 ms) override;

  private:
    qint64 originNs_;
};

Clock& clock();
// Replaces the program's clock; nullptr restores the steady clock. The caller keeps ownership.
void setClock(Clock* replacement);

}  // namespace kestal
