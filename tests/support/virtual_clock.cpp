#include "virtual_clock.h"

#include "peer_activity.h"

#include "common/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace kestal::test {

namespace {

// How long past the grace time waits for a helper process that keeps working, and how often it looks.
constexpr qint64 kBusyPeerLimitMs = 5000;
constexpr qint64 kBusyPeerPollMs = 2;
// How old a reading of the busy times may be and still stand for one taken at the start of a wait.
constexpr qint64 kBusyReadingReuseMs = 5;
// The grace is waited in naps no longer than this. A nap that lasts longer than asked was a stall: the
// machine did not run this thread (a host that holds a virtual processor back shows no processor or
// run-queue time for it), so the excess is not silence, and a poll that fell due meanwhile (a cable
// that hands a reply over in several reads) gets its turns.
constexpr qint64 kNapMs = 10;
// What a nap may overrun by on a machine that runs this thread in time (timer slack, rounding).
constexpr qint64 kNapSlackMs = 2;
// The grace while counted traffic has nothing on its way: enough for what the program still has queued
// (posted events, zero timers, a socket notifier just raised) to run first.
constexpr qint64 kSettledGraceMs = 5;
// How long one wait may keep the clock standing still before it gives up: far beyond any wait that
// ends (a few hundred rounds, the busy-helper limit above), yet reached within a second by a program
// that raises events without rest, and within half a minute by one whose every event costs time.
constexpr qint64 kStillRoundsDefault = 20000;
constexpr qint64 kStillRealLimitMs = 30000;
// Rounds of events that posted events get to run before time moves on.
constexpr int kPostedEventRounds = 100;

StillClockReport& stillClockReport() {
    static StillClockReport report;
    return report;
}

// "waitForReply (src/link/reply_wait.cpp:41)": the file from the source tree down.
QString describe(const WaitSite* site) {
    if (!site)
        return QStringLiteral("a wait outside waitUntil");
    QString file = QString::fromUtf8(site->file);
    for (const QString& top : {QStringLiteral("/src/"), QStringLiteral("/tests/")}) {
        if (const qsizetype at = file.lastIndexOf(top); at >= 0) {
            file = file.mid(at + 1);
            break;
        }
    }
    return QStringLiteral("%1 (%2:%3)").arg(QString::fromUtf8(site->function), file).arg(site->line);
}

}  // namespace

StillClockReport VirtualClock::setStillClockReport(StillClockReport report) {
    return std::exchange(stillClockReport(), std::move(report));
}

VirtualClock::VirtualClock(int graceMs) : graceMs_(graceMs), stillRoundsLimit_(kStillRoundsDefault) {
    setClock(this);
}

VirtualClock::~VirtualClock() {
    setClock(nullptr);
}

void VirtualClock::processEventsUntil(qint64 deadlineMs, const std::function<bool()>& done) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (done())
        return;
    if (gaveUp_) {
        advanceTo(std::max(deadlineMs, now_));
        return;
    }
    // Give real input and output (a pty, a socket, another process) a moment to arrive. Only quiet time
    // counts: time in which this thread or a helper process worked or stood waiting for a processor, or
    // in which the machine did not run this thread at all, is added to the grace; and time does not jump
    // while a helper still has work or counted traffic is still on its way, up to a limit for one that
    // never rests.
    QElapsedTimer real;
    real.start();
    const qint64 busyAtStart = recentBusyMs();
    qint64 stalledMs = 0;
    bool trafficOnItsWay = false;
    bool endedQuiet = false;
    for (qint64 rounds = 0;; ++rounds) {
        if (rounds >= stillRoundsLimit_ || real.elapsed() >= kStillRealLimitMs) {
            giveUp(deadlineMs, rounds, real.elapsed());
            return;
        }
        if (quietWhen_ && quietWhen_()) {
            endedQuiet = true;
            break;
        }
        trafficOnItsWay = traffic_ && traffic_->onItsWay();
        const qint64 graceMs =
            traffic_ && !trafficOnItsWay ? std::min<qint64>(graceMs_, kSettledGraceMs) : graceMs_;
        // Quiet time never exceeds real time: the busy times are read only once the grace has passed in
        // real time, so a reply that comes sooner costs no reading of them.
        const qint64 elapsedMs = real.elapsed() - stalledMs;
        qint64 waitMs = graceMs - elapsedMs;
        if (waitMs <= 0)
            waitMs = graceMs - (elapsedMs - qMax<qint64>(0, peer_activity::busyMs() - busyAtStart));
        if (waitMs <= 0) {
            const bool held = trafficOnItsWay || peer_activity::anyPeerBusy();
            if (real.elapsed() >= graceMs + kBusyPeerLimitMs || !held)
                break;
            waitMs = kBusyPeerPollMs;
        }
        const qint64 napMs = std::min(waitMs, kNapMs);
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(static_cast<int>(napMs));
        const qint64 napStart = real.elapsed();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        stalledMs += std::max<qint64>(0, real.elapsed() - napStart - napMs - kNapSlackMs);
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
    // What those events posted (a queued call, a zero-time timer) runs before time moves on, as it does
    // before any real time passes; without a grace waited out, nothing else gave it its turn.
    if (endedQuiet) {
        runPostedEvents();
        if (done())
            return;
    }
    // What those events sent is on its way now: it gets its grace like anything else.
    if (endedQuiet && !quietWhen_()) {
        processEventsUntil(deadlineMs, done);
        return;
    }
    if (trafficOnItsWay && traffic_->onItsWay())
        traffic_->giveUpWaiting();
    qint64 target = deadlineMs;
    for (const Scheduled& s : scheduled_)
        target = std::min(target, s.at);
    advanceTo(std::max(target, now_));
}

void VirtualClock::giveUp(qint64 deadlineMs, qint64 rounds, qint64 realMs) {
    gaveUp_ = true;
    const QString text =
        QStringLiteral(
            "The virtual clock stood still through %1 rounds of events (%2 ms) in the wait of %3, "
            "%4 ms before its deadline: the program keeps raising events, so time cannot move on. "
            "From now on time jumps to every deadline at once.")
            .arg(rounds)
            .arg(realMs)
            .arg(describe(currentWait()))
            .arg(deadlineMs - now_);
    if (stillClockReport())
        stillClockReport()(text);
    else
        qCritical("%s", qPrintable(text));
    advanceTo(std::max(deadlineMs, now_));
}

void VirtualClock::runPostedEvents() {
    // Posted events go out in order: once this one arrives, all posted before it have.
    bool reached = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
    for (int round = 0; round < kPostedEventRounds && !reached; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

qint64 VirtualClock::recentBusyMs() {
    // Reading the busy times takes files of /proc, and thousands of short exchanges each start a wait.
    // A reading taken a moment before the wait began serves as well: it can only count more time as
    // busy, so it never cuts the grace short.
    if (!busyReadAt_.isValid() || busyReadAt_.elapsed() > kBusyReadingReuseMs) {
        busyReading_ = peer_activity::busyMs();
        busyReadAt_.start();
    }
    return busyReading_;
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
