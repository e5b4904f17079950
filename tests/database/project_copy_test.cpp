/*
 * Copies a small SQLite project with copyProjectDatabase and checks both ends of the copy. SetUp
 * builds project.kvd from an SQL script, so a test starts from a known source in its own folder.
 * sqliteDump compares what two databases hold, fileBytes shows whether a file was touched at all,
 * and folderEntries shows whether a partial copy or a journal stayed behind. The tests go from a
 * plain copy through leftovers, long names, pending work and a target that is the source itself to
 * refusals and their texts.
 */
#include "database/project_copy.h"

#include "common/project_database.h"
#include "database_test_support.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace kestal::test {
namespace {

class ProjectCopyTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        source = path(QStringLiteral("project.kvd"));
        loadFixture(source, QStringLiteral("older_release.sql"));
    }
    // The files beside the project, but the test program folder's own settings file.
    QStringList folderEntries() const {
        // Partial copies have names that begin with a dot, so without QDir::Hidden a leftover
        // would go unseen. Sorting by name gives a fixed order to compare with, the dot names
        // first.
        QStringList entries = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        entries.removeOne(QStringLiteral("kestal.ini"));
        return entries;
    }
    QString source;
};

TEST_F(ProjectCopyTest, CopyHoldsTheSameProjectAndReplacesAnExistingFile) {
    const QString target = path(QStringLiteral("copy.kvd"));
    QFile existing(target);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("an older file of that name");
    existing.close();
    const QByteArray sourceBytes = fileBytes(source);

    const ProjectCopyResult result = copyProjectDatabase(source, target);

    ASSERT_TRUE(result.ok) << result.errorText.toStdString();
    EXPECT_EQ(sqliteDump(target), sqliteDump(source));
    EXPECT_EQ(fileBytes(source), sourceBytes);
    EXPECT_EQ(folderEntries(), (QStringList{"copy.kvd", "project.kvd"}));
}

TEST_F(ProjectCopyTest, ACopyRemovesThePartialCopiesAnEarlierCutShortCopyLeft) {
    // Only names built from this target's own name with the 0badf00d part go. In the second list
    // one has "notes" in that place and the other belongs to other.kvd, so both must survive a
    // copy to copy.kvd.
    const QStringList leftovers{QStringLiteral(".copy.kvd.0badf00d.partial"),
                                QStringLiteral(".copy.kvd.0badf00d.partial-journal")};
    const QStringList kept{QStringLiteral(".copy.kvd.notes.partial"),
                           QStringLiteral(".other.kvd.0badf00d.partial")};
    for (const QString& name : leftovers + kept) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(copyProjectDatabase(source, path(QStringLiteral("copy.kvd"))).ok);
    EXPECT_EQ(folderEntries(), (QStringList{".copy.kvd.notes.partial", ".other.kvd.0badf00d.partial",
                                            "copy.kvd", "project.kvd"}));
}

// A target of a name as long as the file system takes: the partial copy and the journal the engine
// keeps beside it still fit the name limit.
TEST_F(ProjectCopyTest, ATargetOfA250ByteNameIsWritten) {
    // 246 letters and ".kvd" make 250 bytes. A partial copy named as in the test above would need
    // 1 + 250 + 1 + 8 + 8 bytes, and 8 more for "-journal": 276, over the usual limit of 255.
    const QString name = QString(246, QLatin1Char('h')) + QStringLiteral(".kvd");
    ASSERT_EQ(QFile::encodeName(name).size(), 250);
    const ProjectCopyResult result = copyProjectDatabase(source, path(name));
    ASSERT_TRUE(result.ok) << result.errorText.toStdString();
    EXPECT_EQ(sqliteDump(path(name)), sqliteDump(source));
    EXPECT_EQ(folderEntries(), (QStringList{name, "project.kvd"}));
}

TEST_F(ProjectCopyTest, WorkNotCommittedOnAnOpenConnectionIsNotCopied) {
    const QString committed = sqliteDump(source);
    DatabaseConnection open(source);
    ASSERT_TRUE(open.isOpen());
    ASSERT_TRUE(open.database().transaction());
    QSqlQuery insert(open.database());
    ASSERT_TRUE(
        insert.exec(QStringLiteral("INSERT INTO Rooms (RoomNumber, RoomName) VALUES (9, 'Pending')")));

    const ProjectCopyResult result = copyProjectDatabase(source, path(QStringLiteral("copy.kvd")));

    // Rolled back before the first ASSERT that follows, since a failing ASSERT returns from the
    // test at once.
    open.database().rollback();
    ASSERT_TRUE(result.ok) << result.errorText.toStdString();
    EXPECT_EQ(sqliteDump(path(QStringLiteral("copy.kvd"))), committed);
}

TEST_F(ProjectCopyTest, CopyOntoTheSourceLeavesItWhole) {
    const QByteArray before = fileBytes(source);
    // A link gives the source a second name, so telling that target and source are one file takes
    // more than comparing the two paths.
    QFile::link(source, path(QStringLiteral("link.kvd")));

    EXPECT_TRUE(copyProjectDatabase(source, source).ok);
    EXPECT_TRUE(copyProjectDatabase(source, path(QStringLiteral("link.kvd"))).ok);

    EXPECT_EQ(fileBytes(source), before);
}

TEST_F(ProjectCopyTest, FailuresSayWhyAndLeaveNothingBehind) {
    struct Case {
        const char* target;
        const char* error;
    };
    QDir(folder.path()).mkdir(QStringLiteral("folder.kvd"));
    for (const Case& c :
         {Case{"no-such-folder/copy.kvd", "Path not found"}, Case{"folder.kvd", "Path/File access error"}}) {
        const ProjectCopyResult result = copyProjectDatabase(source, path(QString::fromUtf8(c.target)));
        EXPECT_FALSE(result.ok) << c.target;
        EXPECT_EQ(result.errorText, QString::fromUtf8(c.error));
    }
    EXPECT_EQ(
        copyProjectDatabase(path(QStringLiteral("missing.kvd")), path(QStringLiteral("copy.kvd"))).errorText,
        "File not found");

    // A source that is no database: the partial copy is removed again.
    QFile text(path(QStringLiteral("text.kvd")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    const ProjectCopyResult result = copyProjectDatabase(text.fileName(), path(QStringLiteral("copy.kvd")));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorText, "file is not a database");
    // folderEntries lists files only, so folder.kvd, made above as a folder, is not expected here.
    EXPECT_EQ(folderEntries(), (QStringList{"project.kvd", "text.kvd"}));
}

}  // namespace
}  // namespace kestal::test
