// The one way the program replaces a file: whole on the disk before it takes the file's name, a sync or
// close the disk refuses told with the system's reason, the old file kept and nothing left beside it.
#include "common/staged_file.h"
#include "common/settings.h"

#include "support/failing_sync.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

namespace kestal {
namespace {

const QByteArray kOld = "the old file";
const QByteArray kNew = "the new file, longer than the old one";

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writePlain(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

bool writeStaged(const QString& path, QString* error) {
    StagedFile file(path);
    const bool written = file.open() && file.write(kNew) && file.commit();
    *error = file.errorString();
    return written;
}

mode_t modeOf(const QString& path) {
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

class StagedFileTest : public ::testing::TestWithParam<test::LateRefusal> {
  protected:
    QTemporaryDir folder;
    QString path() const { return folder.filePath(QStringLiteral("report.csv")); }
};

// The file's own sync or close refused: said in the system's words, the old file whole.
TEST_P(StagedFileTest, ARefusedSyncOrCloseKeepsTheOldFileAndLeavesNothing) {
    ASSERT_TRUE(writePlain(path(), kOld));
    const QStringList before = entries(folder.path());
    QString error;
    {
        const test::FailingSync refusal(GetParam(), folder.path());
        EXPECT_FALSE(writeStaged(path(), &error));
        EXPECT_TRUE(refusal.refused());
    }
    EXPECT_EQ(error, qt_error_string(GetParam().error));
    EXPECT_EQ(bytesOf(path()), kOld);
    EXPECT_EQ(entries(folder.path()), before);
}

// A file the print engine or the database engine wrote under a staging name is taken into place the
// same way.
TEST_P(StagedFileTest, AFileAnotherWriterStagedIsRefusedTheSameWay) {
    ASSERT_TRUE(writePlain(path(), kOld));
    const QStringList before = entries(folder.path());
    QString error;
    const QString staging =
        createStagingFile(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner, &error);
    ASSERT_FALSE(staging.isEmpty()) << error.toStdString();
    ASSERT_TRUE(writePlain(staging, kNew));
    {
        const test::FailingSync refusal(GetParam(), folder.path());
        EXPECT_FALSE(placeStagedFile(staging, path(), &error));
        EXPECT_TRUE(refusal.refused());
    }
    EXPECT_EQ(error, qt_error_string(GetParam().error));
    EXPECT_EQ(bytesOf(path()), kOld);
    EXPECT_EQ(entries(folder.path()), before);
}

INSTANTIATE_TEST_SUITE_P(LateRefusals, StagedFileTest, ::testing::ValuesIn(test::kFileRefusals));

// The folder's sync comes after the rename: refused, it is said, and the file under the name is the
// new one, whole, with nothing beside it.
TEST(StagedFile, ARefusedSyncOfTheFolderIsSaidAndTheNewFileIsWhole) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("template.txt"));
    ASSERT_TRUE(writePlain(path, kOld));
    QString error;
    {
        const test::FailingSync refusal({test::RefusedCall::Sync, 2, EIO}, folder.path());
        EXPECT_FALSE(writeStaged(path, &error));
        EXPECT_TRUE(refusal.refused());
    }
    EXPECT_EQ(error, qt_error_string(EIO));
    EXPECT_EQ(bytesOf(path), kNew);
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("template.txt")});
}

// A replaced file keeps who may read it and stays behind its link; a new one takes the mode asked for.
TEST(StagedFile, AReplacedFileKeepsItsPermissionsAndItsLink) {
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("target.bmp"));
    const QString link = folder.filePath(QStringLiteral("logo.bmp"));
    ASSERT_TRUE(writePlain(target, kOld));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(target, link));
    QString error;
    ASSERT_TRUE(writeStaged(link, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(bytesOf(target), kNew);
    EXPECT_EQ(modeOf(target), mode_t(0640));

    const QString fresh = folder.filePath(QStringLiteral("secret.ini"));
    StagedFile file(fresh);
    ASSERT_TRUE(file.open(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(file.write(kNew) && file.commit()) << file.errorString().toStdString();
    EXPECT_EQ(modeOf(fresh), mode_t(0600));
    EXPECT_EQ(entries(folder.path()), (QStringList{QStringLiteral("logo.bmp"), QStringLiteral("secret.ini"),
                                                   QStringLiteral("target.bmp")}));
}

// A staging file that is never committed goes, and the old file stays.
TEST(StagedFile, AnAbandonedWriteLeavesTheOldFileAlone) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("copy.hex"));
    ASSERT_TRUE(writePlain(path, kOld));
    {
        StagedFile file(path);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write(kNew));
        EXPECT_EQ(entries(folder.path()).size(), 2);
    }
    EXPECT_EQ(bytesOf(path), kOld);
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("copy.hex")});
}

}  // namespace
}  // namespace kestal
