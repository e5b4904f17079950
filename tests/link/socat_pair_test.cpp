#include "support/socat_pair.h"
#include "support/child_process.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <cstdio>

using namespace kestal::test;

namespace {

constexpr char kChildVariable[] = "KESTAL_SOCAT_PAIR_CHILD";
// socat is an outside process: how long it may take to see its parent gone and end.
constexpr qint64 kEndMs = 10000;

// Gone, or ended and not yet reaped by whoever took it over.
bool hasEnded(qint64 pid) {
    const char state = processState(pid_t(pid));
    return state == 0 || state == 'Z' || state == 'X';
}

bool awaitEnd(qint64 pid) {
    QElapsedTimer waited;
    waited.start();
    while (!hasEnded(pid) && waited.elapsed() < kEndMs)
        QThread::msleep(5);
    return hasEnded(pid);
}

}  // namespace

// Run by the next test in a process of its own: makes a pair, says where, and waits to be killed.
TEST(SocatPairChild, HoldsAPairUntilKilled) {
    if (!qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP() << "run by SocatPairTest.ItsSocatEndsWhenTheTestsProcessIsKilled";
    SocatPair pair;
    ASSERT_TRUE(pair.isReady());
    std::printf("socat %lld %s\n", pair.processId(), qPrintable(pair.programSide()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

// A test program killed by its time-out, or one that crashes, runs no destructor: its socat still ends
// (and removes the names it made) instead of staying behind.
TEST(SocatPairTest, ItsSocatEndsWhenTheTestsProcessIsKilled) {
    if (qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP();
    // The child's socat becomes this process's own once the child is gone: it may be waited for and,
    // should it outlive the child, ended as this process's own.
    const AdoptedOrphans adopted;
    ASSERT_TRUE(adopted.isReady());
    QProcess child;
    startThisProgramAsChild(child, kChildVariable, QStringLiteral("SocatPairChild.HoldsAPairUntilKilled"));
    ASSERT_TRUE(child.waitForStarted());
    QString line;
    while (!line.startsWith(QStringLiteral("socat ")) && child.waitForReadyRead(kEndMs)) {
        while (child.canReadLine() && !line.startsWith(QStringLiteral("socat ")))
            line = QString::fromLocal8Bit(child.readLine()).trimmed();
    }
    signalRunningChild(child, SIGKILL);
    child.waitForFinished();
    ASSERT_TRUE(line.startsWith(QStringLiteral("socat "))) << child.readAllStandardOutput().toStdString();
    const qint64 socat = line.section(QLatin1Char(' '), 1, 1).toLongLong();
    const QString programSide = line.section(QLatin1Char(' '), 2);
    ASSERT_GT(socat, 0);
    const bool ended = awaitEnd(socat);
    if (!ended && signalRunningChild(pid_t(socat), SIGTERM))
        awaitEnd(socat);
    reapChild(pid_t(socat), kEndMs);
    EXPECT_TRUE(ended) << "socat " << socat << " outlived the test's process";
    EXPECT_FALSE(QFileInfo::exists(programSide)) << "its terminal's name is left";
    QDir().rmdir(QFileInfo(programSide).path());
}
