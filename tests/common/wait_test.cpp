#include "common/wait.h"
#include "support/virtual_clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

using namespace kestal;

TEST(Wait, ConditionMetBeforeTheDeadline) {
    test::VirtualClock clock;
    bool flag = false;
    QTimer::singleShot(0, [&] { flag = true; });
    const qint64 start = clock.nowMs();
    EXPECT_TRUE(waitFor([&] { return flag; }, 10000));
    EXPECT_LT(clock.nowMs() - start, 10000);
}

TEST(Wait, AReplyAlreadyWaitingIsTakenWhenTheThreadStalledThroughTheGrace) {
    // A reply already there that a poll takes in one part or, as a cable that moves a limited number of
    // bytes per read does, in several.
    for (const int parts : {1, 3}) {
        SCOPED_TRACE(parts);
        test::VirtualClock clock;
        int taken = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] { ++taken; });
        poll.start(5);
        // The thread stands still, neither working nor waiting for a processor, for longer than the grace
        // and before the poll falls due (a stall seen on loaded machines).
        QTimer::singleShot(1, Qt::PreciseTimer, [] { QThread::msleep(100); });
        const qint64 start = clock.nowMs();
        EXPECT_TRUE(waitFor([&] { return taken >= parts; }, 2000));
        EXPECT_EQ(clock.nowMs(), start);
    }
}

// Text between two ends that nothing shows as working (a pty pair's, passed on by the kernel) is awaited
// past the grace while the test's count says it is on its way; once the count is level, silence is a
// time-out again.
class RelayedText final : public test::CountedTraffic {
  public:
    bool onItsWay() const override { return !delivered; }
    void giveUpWaiting() override { gaveUp = true; }
    bool delivered = false;
    bool gaveUp = false;
};

TEST(Wait, TextCountedAsOnItsWayIsAwaitedPastTheGrace) {
    test::VirtualClock clock(1);
    RelayedText relay;
    clock.setCountedTraffic(&relay);
    QTimer::singleShot(30, [&] { relay.delivered = true; });
    const qint64 start = clock.nowMs();
    EXPECT_TRUE(waitFor([&] { return relay.delivered; }, 2000));
    EXPECT_EQ(clock.nowMs(), start);
    EXPECT_FALSE(relay.gaveUp);
    EXPECT_FALSE(waitFor([] { return false; }, 2000));
    EXPECT_EQ(clock.nowMs(), start + 2000);
    clock.setCountedTraffic(nullptr);
}

TEST(Wait, DeadlinePassesOnTheVirtualClock) {
    test::VirtualClock clock;
    const qint64 start = clock.nowMs();
    EXPECT_FALSE(waitFor([] { return false; }, 10000));
    EXPECT_EQ(clock.nowMs() - start, 10000);
}

TEST(Wait, ScheduledEventEndsTheWaitAtItsTime) {
    test::VirtualClock clock;
    bool flag = false;
    const qint64 start = clock.nowMs();
    clock.callAt(start + 4000, nullptr, [&] { flag = true; });
    EXPECT_TRUE(waitFor([&] { return flag; }, 10000));
    EXPECT_EQ(clock.nowMs() - start, 4000);
}

TEST(Wait, AConditionMetAtTheDeadlineIsMet) {
    test::VirtualClock clock;
    bool flag = false;
    const qint64 start = clock.nowMs();
    // The event falls due at the deadline itself: what the wait waited for is there when it looks.
    clock.callAt(start + 5000, nullptr, [&] { flag = true; });
    EXPECT_TRUE(waitFor([&] { return flag; }, 5000));
    EXPECT_EQ(clock.nowMs() - start, 5000);
}

// A handler that runs inside the wait holds it up past its deadline (a box another window shows, open
// while the clock runs on). What the wait waits for arrived meanwhile: the wait is met. What did not
// arrive is a time-out at once, without a further grace.
TEST(Wait, AHandlerThatHeldTheWaitPastItsDeadlineCostsNoTimeOut) {
    for (const bool arrived : {true, false}) {
        SCOPED_TRACE(arrived);
        test::VirtualClock clock;
        bool flag = false;
        QTimer::singleShot(0, [&] {
            clock.advance(20000);
            flag = arrived;
        });
        const qint64 start = clock.nowMs();
        EXPECT_EQ(waitFor([&] { return flag; }, 5000), arrived);
        EXPECT_EQ(clock.nowMs() - start, 20000);
    }
}

TEST(Wait, PauseLetsTimePass) {
    test::VirtualClock clock;
    const qint64 start = clock.nowMs();
    pauseFor(100);
    EXPECT_GT(clock.nowMs() - start, 100);
}

// A program that raises events without rest (an error reported again at once, a timer restarted at
// once) never lets the grace pass: the clock gives up on the wait, names it, and from then on time
// jumps to each deadline, so the test ends instead of hanging its program.
TEST(Wait, AWaitThatNeverLetsTimeMoveIsNamedAndTimeRunsOn) {
    test::VirtualClock clock;
    clock.setStillRoundsLimit(500);
    QStringList reports;
    const test::StillClockReport runners =
        test::VirtualClock::setStillClockReport([&reports](const QString& text) { reports.append(text); });
    const auto restore = qScopeGuard([&runners] { test::VirtualClock::setStillClockReport(runners); });
    QTimer restless;
    QObject::connect(&restless, &QTimer::timeout, [] {});
    restless.start(0);
    const qint64 start = clock.nowMs();
    const int line = __LINE__ + 1;
    EXPECT_FALSE(waitFor([] { return false; }, 10000));
    EXPECT_EQ(clock.nowMs(), start + 10000);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_THAT(reports[0].toStdString(),
                testing::HasSubstr(QStringLiteral("in the wait of TestBody (tests/common/wait_test.cpp:%1)")
                                       .arg(line)
                                       .toStdString()));
    EXPECT_TRUE(clock.gaveUp());
    EXPECT_FALSE(waitFor([] { return false; }, 5000));
    EXPECT_EQ(clock.nowMs(), start + 15000);
    EXPECT_EQ(reports.size(), 1) << "reported once";
}
