#include "common/wait.h"
#include "support/virtual_clock.h"

#include <gtest/gtest.h>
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
    test::VirtualClock clock;
    // A poll that takes a reply which is already there, as a link's receive timer does.
    bool taken = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] { taken = true; });
    poll.start(5);
    // The thread stands still, neither working nor waiting for a processor, for longer than the grace
    // and before the poll falls due (a stall seen on loaded machines).
    QTimer::singleShot(1, Qt::PreciseTimer, [] { QThread::msleep(100); });
    const qint64 start = clock.nowMs();
    EXPECT_TRUE(waitFor([&] { return taken; }, 2000));
    EXPECT_EQ(clock.nowMs(), start);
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

TEST(Wait, DeadlineIsTestedBeforeTheCondition) {
    test::VirtualClock clock;
    bool flag = false;
    const qint64 start = clock.nowMs();
    // The event falls due at the deadline itself: that round counts as too late.
    clock.callAt(start + 5000, nullptr, [&] { flag = true; });
    EXPECT_FALSE(waitFor([&] { return flag; }, 5000));
    EXPECT_TRUE(flag);
}

TEST(Wait, PauseLetsTimePass) {
    test::VirtualClock clock;
    const qint64 start = clock.nowMs();
    pauseFor(100);
    EXPECT_GT(clock.nowMs() - start, 100);
}
