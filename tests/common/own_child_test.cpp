// A test signals only its own running children: never a process group (0, -1), an ended child (its id
// may be another process's), nor a process it did not start. The null signal stands in for a real one,
// so that a refusal that failed would harm nothing.
#include "support/child_process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QProcess>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace kestal::test {
namespace {

// Whether the process is a zombie: ended, not yet reaped.
bool isZombie(pid_t pid) {
    return processState(pid) == 'Z';
}

TEST(OwnChild, ProcessGroupsAndOtherProcessesAreNeverSignalled) {
    for (const pid_t group : {pid_t(0), pid_t(-1), -::getpgrp()})
        EXPECT_FALSE(signalRunningChild(group, 0)) << group;
    EXPECT_FALSE(signalRunningChild(::getpid(), 0));
    EXPECT_FALSE(signalRunningChild(::getppid(), 0));
}

TEST(OwnChild, ARunningChildIsSignalledAndAnEndedOneNot) {
    QProcess child;
    endWithThisProcess(child);
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted(10000));
    const pid_t pid = pid_t(child.processId());
    EXPECT_TRUE(signalRunningChild(child, 0));
    // Stopped, it still runs: it may be continued.
    ASSERT_TRUE(signalRunningChild(child, SIGSTOP));
    EXPECT_TRUE(signalRunningChild(pid, SIGCONT));
    ASSERT_TRUE(signalRunningChild(child, SIGKILL));
    ASSERT_TRUE(child.waitForFinished(10000));
    // Ended: its id now reads 0, and the id it had is no longer surely its.
    EXPECT_EQ(child.processId(), 0);
    EXPECT_FALSE(signalRunningChild(child, 0));
    EXPECT_FALSE(signalRunningChild(pid, 0));
}

TEST(OwnChild, AChildThatEndedButIsNotYetReapedIsNotSignalled) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        ::_exit(0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!isZombie(pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(isZombie(pid));
    EXPECT_FALSE(isRunningChild(pid));
    EXPECT_FALSE(signalRunningChild(pid, 0));
    // Asking reaped nothing: the test still waits for its child itself.
    EXPECT_TRUE(reapChild(pid, 10000));
    EXPECT_FALSE(signalRunningChild(pid, 0));
}

constexpr char kChildVariable[] = "KESTAL_OWN_CHILD_TEST_CHILD";

// Run by the next test in a process of its own.
TEST(OwnChildChild, SaysItRan) {
    if (!qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP() << "run by OwnChild.ThisProgramAsAChildRunsItsTestWhicheverShardItsParentIs";
    std::printf("the child ran\n");
}

// A test program run as one shard of a parallel run starts itself again for one test: that child runs
// its test whatever shard its parent is (a shard that held none would end at once, which once left a
// test signalling an ended child).
TEST(OwnChild, ThisProgramAsAChildRunsItsTestWhicheverShardItsParentIs) {
    if (qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP();
    for (const char* shard : {"0", "1"}) {
        SCOPED_TRACE(shard);
        qputenv("GTEST_TOTAL_SHARDS", "2");
        qputenv("GTEST_SHARD_INDEX", shard);
        QProcess child;
        startThisProgramAsChild(child, kChildVariable, QStringLiteral("OwnChildChild.SaysItRan"));
        qunsetenv("GTEST_TOTAL_SHARDS");
        qunsetenv("GTEST_SHARD_INDEX");
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0);
        EXPECT_TRUE(child.readAllStandardOutput().contains("the child ran\n"));
    }
}

}  // namespace
}  // namespace kestal::test
