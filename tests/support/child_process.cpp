#include "child_process.h"

#include <sys/prctl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <csignal>

namespace kestal::test {

void endWithThisProcess(QProcess& process, std::function<void()> alsoInChild) {
    const pid_t parent = getpid();
    // Runs in the child between fork and exec: only calls that are safe there.
    process.setChildProcessModifier([parent, alsoInChild = std::move(alsoInChild)] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The test's process ended before the signal was asked for: it would never come.
        if (::getppid() != parent)
            ::_exit(1);
        if (alsoInChild)
            alsoInChild();
    });
}

void startThisProgramAsChild(QProcess& child, const char* variable, const QString& test,
                             const QHash<QString, QString>& alsoSet) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), QStringLiteral("1"));
    for (auto entry = alsoSet.cbegin(); entry != alsoSet.cend(); ++entry)
        environment.insert(entry.key(), entry.value());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("GTEST_SHUFFLE"));
    // A parallel run's shard would leave the one test to another shard, and the child would run none.
    for (const char* sharding : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
        environment.remove(QString::fromLatin1(sharding));
    child.setProcessEnvironment(environment);
    endWithThisProcess(child);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
}

bool signalRunningChild(const QProcess& child, int signal) {
    return child.state() != QProcess::NotRunning && signalRunningChild(pid_t(child.processId()), signal);
}

}  // namespace kestal::test
