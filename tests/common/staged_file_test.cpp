// The one way the program replaces a file: whole on the disk before it takes the file's name, a sync or
// close the disk refuses told with the system's reason, the old file kept and nothing left beside it.
#include "common/staged_file.h"
#include "common/settings.h"

#include "support/failing_sync.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <QDir>
#include <QFile>
#include <QProcess>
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

// Only the folder's sync refused: the writer is told that the file took its name, so that it says the
// file is written and only its lasting through a power loss is not assured.
TEST(StagedFile, AFileWhoseFolderSyncIsRefusedIsInPlace) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("template.txt"));
    ASSERT_TRUE(writePlain(path, kOld));
    StagedFile file(path);
    {
        const test::FailingSync refusal({test::RefusedCall::Sync, 2, EIO}, folder.path());
        ASSERT_TRUE(file.open() && file.write(kNew));
        EXPECT_FALSE(file.commit());
        EXPECT_TRUE(refusal.refused());
    }
    EXPECT_TRUE(file.isInPlace());
    EXPECT_EQ(unassuredFileText(path, file.errorString()),
              QStringLiteral("The file %1 is written, but its safety on a power loss is not assured: the "
                             "system refused to sync its folder (Input/output error).")
                  .arg(path));

    // A refused write is never in place.
    StagedFile refused(path);
    {
        const test::FailingSync refusal({test::RefusedCall::Sync, 1, EIO}, folder.path());
        ASSERT_TRUE(refused.open() && refused.write(kOld));
        EXPECT_FALSE(refused.commit());
    }
    EXPECT_FALSE(refused.isInPlace());
}

// The rename refused (a share that takes the bytes but not the new name): the old file stays and the
// staging file goes, for the program's own writer and for a file another writer staged.
TEST(StagedFile, ARefusedRenameKeepsTheOldFileAndLeavesNoStagingFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.csv"));
    ASSERT_TRUE(writePlain(path, kOld));
    const QStringList before = entries(folder.path());
    QString error;
    {
        const test::FailingSync refusal({test::RefusedCall::Rename, 1, EACCES}, folder.path());
        EXPECT_FALSE(writeStaged(path, &error));
        EXPECT_TRUE(refusal.refused());
    }
    EXPECT_EQ(error, qt_error_string(EACCES));
    EXPECT_EQ(bytesOf(path), kOld);
    EXPECT_EQ(entries(folder.path()), before);

    const QString staging = createStagingFile(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner, &error);
    ASSERT_FALSE(staging.isEmpty()) << error.toStdString();
    ASSERT_TRUE(writePlain(staging, kNew));
    bool inPlace = true;
    {
        const test::FailingSync refusal({test::RefusedCall::Rename, 1, EXDEV}, folder.path());
        EXPECT_FALSE(placeStagedFile(staging, path, &error, &inPlace));
        EXPECT_TRUE(refusal.refused());
    }
    EXPECT_FALSE(inPlace);
    EXPECT_EQ(error, qt_error_string(EXDEV));
    EXPECT_EQ(bytesOf(path), kOld);
    EXPECT_EQ(entries(folder.path()), before);
}

// Every name the file system takes can be written: the staging name, and the journal the database
// engine keeps beside it, stay within its limit.
class LongFinalName : public ::testing::TestWithParam<int> {};

TEST_P(LongFinalName, IsWrittenThroughAStagingNameThatFits) {
    QTemporaryDir folder;
    // Three-byte characters, so that a shortened name ends on a whole one.
    const int bytes = GetParam();
    QString name = QString(bytes % 3, QLatin1Char('r')) + QString(bytes / 3, QChar(0x20AC));
    ASSERT_EQ(QFile::encodeName(name).size(), bytes);
    const QString path = folder.filePath(name);
    QString error;
    ASSERT_TRUE(writeStaged(path, &error)) << error.toStdString();
    EXPECT_EQ(bytesOf(path), kNew);
    EXPECT_EQ(entries(folder.path()), QStringList{name});

    const QString staging = createStagingFile(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner, &error);
    ASSERT_FALSE(staging.isEmpty()) << error.toStdString();
    EXPECT_LE(QFile::encodeName(QFileInfo(staging).fileName() + QStringLiteral("-journal")).size(), 255);
    EXPECT_TRUE(writePlain(staging + QStringLiteral("-journal"), kOld));
    ASSERT_TRUE(placeStagedFile(staging, path, &error)) << error.toStdString();
    QFile::remove(staging + QStringLiteral("-journal"));
}

INSTANTIATE_TEST_SUITE_P(Bytes, LongFinalName, ::testing::Values(200, 238, 250, 255));

// A long name of four-byte characters (each two halves in the program's text) is shortened between
// two characters, never between the halves of one, whatever its length: the staging name is text the
// file system takes back as it was written.
TEST(StagedFile, ALongNameIsShortenedOnlyBetweenWholeCharacters) {
    QTemporaryDir folder;
    const QString face = QString::fromUtf8("\xf0\x9f\x98\x80");
    // From the first length that is shortened to the longest the file system takes.
    for (int characters = 55; characters <= 63; ++characters) {
        SCOPED_TRACE(characters);
        const QString name = QString(characters % 4, QLatin1Char('r')) + face.repeated(characters);
        const QString stem = stagingNameStem(folder.filePath(name));
        ASSERT_NE(stem, name);
        EXPECT_EQ(QString::fromUtf8(QFile::encodeName(stem)), stem);
        EXPECT_FALSE(stem.contains(QChar(QChar::ReplacementCharacter)));
        QString error;
        ASSERT_TRUE(writeStaged(folder.filePath(name), &error)) << error.toStdString();
        EXPECT_EQ(bytesOf(folder.filePath(name)), kNew);
        QFile::remove(folder.filePath(name));
    }
}

// Two long names alike up to the limit still get staging names of their own.
TEST(StagedFile, LongNamesAlikeInTheirStartStageApart) {
    QTemporaryDir folder;
    const QString start(240, QLatin1Char('n'));
    const QString one = folder.filePath(start + QStringLiteral("-one.csv"));
    const QString two = folder.filePath(start + QStringLiteral("-two.csv"));
    EXPECT_NE(stagingNameStem(one), stagingNameStem(two));
    EXPECT_TRUE(stagingNameStem(one).startsWith(start.left(100)));
}

// A process that ran and ended: its id is that of no running process.
qint64 endedProcessId() {
    QProcess child;
    child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")});
    if (!child.waitForStarted(10000))
        return 0;
    const qint64 id = child.processId();
    child.waitForFinished(10000);
    return id;
}

// Last written an hour ago, before this program started.
bool backdate(const QString& path) {
    const struct utimbuf times { ::time(nullptr) - 3600, ::time(nullptr) - 3600 };
    return ::utime(QFile::encodeName(path).constData(), &times) == 0;
}

// A writer killed while writing left its staging file: the next write to that name removes it, and
// nothing else: not a staging file of a writer that still runs or one written since this program
// started, nor the user's files that only look alike.
TEST(StagedFile, TheNextWriteRemovesTheStagingFilesAnEndedWriterLeft) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Hotel report.csv"));
    const qint64 ended = endedProcessId();
    ASSERT_GT(ended, 0);
    const QString stem = QStringLiteral(".Hotel report.csv.");
    const QStringList leftovers{stem + QStringLiteral("%1-0badf00d.partial").arg(ended),
                                stem + QStringLiteral("%1-0badf00d.partial-journal").arg(ended)};
    const QStringList kept{
        stem + QStringLiteral("%1-12345678.partial").arg(::getppid()),      // still running
        stem + QStringLiteral("%1-0badf00d.partial").arg(::getpid()),       // this program's own
        QStringLiteral(".Other.csv.%1-0badf00d.partial").arg(ended),        // another name's
        stem + QStringLiteral("notes.partial"),                             // the user's
        QStringLiteral("Hotel report.csv.%1-0badf00d.partial").arg(ended),  // not hidden
    };
    for (const QString& name : leftovers + kept) {
        ASSERT_TRUE(writePlain(folder.filePath(name), kOld)) << name.toStdString();
        ASSERT_TRUE(backdate(folder.filePath(name)));
    }
    const QString recent = stem + QStringLiteral("%1-87654321.partial").arg(ended);
    ASSERT_TRUE(writePlain(folder.filePath(recent), kOld));

    QString error;
    ASSERT_TRUE(writeStaged(path, &error)) << error.toStdString();

    QStringList expected = kept + QStringList{recent, QStringLiteral("Hotel report.csv")};
    expected.sort();
    EXPECT_EQ(entries(folder.path()), expected);

    // At the start, every final name's in the folder.
    ASSERT_TRUE(writePlain(folder.filePath(leftovers[0]), kOld) && backdate(folder.filePath(leftovers[0])));
    removeAbandonedStagingFilesIn(folder.path());
    expected.removeOne(QStringLiteral(".Other.csv.%1-0badf00d.partial").arg(ended));
    EXPECT_EQ(entries(folder.path()), expected);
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
