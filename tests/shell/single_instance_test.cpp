/*
 * Checks that a lock file lets one holder in at a time, passes on when the holder goes or its
 * process has ended, and hinders nobody when it cannot be created. Each test has its own temporary
 * folder.
 */
#include "single_instance.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QHostInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace kestal;

namespace {

class SingleInstanceTest : public ::testing::Test {
  protected:
    QString lockPath() const { return folder.filePath(QStringLiteral("Kivo Zodazivu.lock")); }
    QTemporaryDir folder;
};

TEST_F(SingleInstanceTest, OneHolderAtATime) {
    auto first = std::make_unique<SingleInstanceLock>(lockPath());
    SingleInstanceLock second(lockPath());
    EXPECT_TRUE(first->tryLock());
    EXPECT_FALSE(second.tryLock());
    first.reset();
    EXPECT_TRUE(second.tryLock());
}

// waitForFinished() collects the ended child, so its process id belongs to no running process when
// it is written into the lock file, followed by a program name and this machine's host name.
TEST_F(SingleInstanceTest, TheLockOfAProgramThatEndedIsTakenOver) {
    QProcess ended;
    ended.start(QStringLiteral("sleep"), {QStringLiteral("0.01")});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 pid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    QFile file(lockPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::number(pid) + "\nKivo Zodazivu\n" + QHostInfo::localHostName().toUtf8() + "\n");
    file.close();
    SingleInstanceLock lock(lockPath());
    EXPECT_TRUE(lock.tryLock());
}

TEST_F(SingleInstanceTest, NoPlaceForTheLockRefusesNobody) {
    SingleInstanceLock lock(folder.filePath(QStringLiteral("missing/Kivo Zodazivu.lock")));
    EXPECT_TRUE(lock.tryLock());
}

}  // namespace
