/*
 * Exercises the replacement of a program file by its upgrade on real files in a temporary folder.
 * The fixture writes three files whose contents tell them apart, so a test can run the swap and
 * then read from one string which file ended up where. Message boxes are recorded instead of
 * shown, and outcomes are checked against them. Refused access and failing renames are produced by
 * replacing the swap's own function members.
 */
#include "upgrade_swap.h"

#include "support/recording_message_boxes.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

using namespace kestal;

namespace {

// The default for write(), because the swap refuses an upgrade file that lacks the execute bit.
constexpr QFileDevice::Permissions kExecutable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

class UpgradeSwapTest : public ::testing::Test {
  protected:
    UpgradeSwapTest() {
        write(QStringLiteral("Kivo Zodazivu"), "old");
        write(QStringLiteral("Kivo Zodazivu Prev"), "older");
        write(QStringLiteral("kivoUpgrade"), "new");
    }
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
    void write(const QString& name, const QByteArray& content,
               QFileDevice::Permissions permissions = kExecutable) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        // A file newly created through QFile is not executable on Unix, so the bits are set
        // explicitly.
        file.setPermissions(permissions);
    }
    // The content of a file, or "-" when there is none.
    QByteArray content(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("-");
    }
    // The order is program, previous program, kivoUpgrade, kivoUpdate, so the fixture starts as
    // "old|older|new|-". A folder under one of these names cannot be opened as a file and reads
    // "-" too, just like a missing file.
    QByteArray folderState() const {
        return content(QStringLiteral("Kivo Zodazivu")) + '|' +
               content(QStringLiteral("Kivo Zodazivu Prev")) + '|' + content(QStringLiteral("kivoUpgrade")) +
               '|' + content(QStringLiteral("kivoUpdate"));
    }
    void expectOneBox(const QString& text, const QString& title, MessageIcon icon) {
        // Stops here on an empty list, since first() below needs an element.
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_EQ(messages.shown().first().text, text);
        EXPECT_EQ(messages.shown().first().title, title);
        EXPECT_EQ(messages.shown().first().icon, icon);
    }

    // Must stay declared before swap, whose initialiser reads folder.path().
    QTemporaryDir folder;
    test::RecordingMessageBoxes messages;
    UpgradeSwap swap{folder.path()};
};

TEST_F(UpgradeSwapTest, PutsTheUpgradeInPlaceAndKeepsThePrevious) {
    EXPECT_EQ(swap.run(QStringLiteral("kivoUpgrade")), SwapOutcome::Updated);
    // The upgrade was moved, not copied: "new" left its own name, "old" took the previous
    // program's place, and "older" is gone.
    EXPECT_EQ(folderState(), QByteArray("new|old|-|-"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("Kivo Zodazivu"))).isExecutable());
    expectOneBox(QStringLiteral("The program has been updated."), QStringLiteral("Info"),
                 MessageIcon::Information);
}

TEST_F(UpgradeSwapTest, TheUpdateNameAndAFolderWithoutAProgram) {
    QFile::remove(path(QStringLiteral("Kivo Zodazivu")));
    write(QStringLiteral("kivoUpdate"), "newer");
    EXPECT_EQ(swap.run(QStringLiteral("kivoUpdate")), SwapOutcome::Updated);
    // With no program to set aside, "older" stays as the previous one. Only the file named in the
    // call is used up, so kivoUpgrade still holds "new".
    EXPECT_EQ(folderState(), QByteArray("newer|older|new|-"));
}

TEST_F(UpgradeSwapTest, AnUnusableUpgradeLeavesEverythingAsItWas) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString message;
    };
    const QString notFound = QStringLiteral("Error:  53 'File not found'");
    const QString accessError = QStringLiteral("Error:  75 'Path/File access error'");
    const Case cases[] = {
        {"missing", [this] { QFile::remove(path(QStringLiteral("kivoUpgrade"))); }, notFound},
        {"not executable",
         [this] {
             write(QStringLiteral("kivoUpgrade"), "new", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
         },
         accessError},
        {"a link",
         [this] {
             // QFile::link does not overwrite an existing file, so the fixture's upgrade has to go
             // first.
             QFile::remove(path(QStringLiteral("kivoUpgrade")));
             write(QStringLiteral("elsewhere"), "new");
             QFile::link(path(QStringLiteral("elsewhere")), path(QStringLiteral("kivoUpgrade")));
         },
         accessError},
        {"a folder",
         [this] {
             QFile::remove(path(QStringLiteral("kivoUpgrade")));
             QDir(folder.path()).mkdir(QStringLiteral("kivoUpgrade"));
         },
         accessError},
    };
    // The cases share one folder, so each pass clears the recorded boxes and ends by restoring a
    // usable upgrade.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        c.prepare();
        // Taken after prepare(), which itself changes the folder.
        const QByteArray before = folderState();
        EXPECT_EQ(swap.run(QStringLiteral("kivoUpgrade")), SwapOutcome::Failed);
        EXPECT_EQ(folderState(), before);
        // Comparing with the state before would miss damage left by an earlier case; this pins the
        // program itself.
        EXPECT_EQ(content(QStringLiteral("Kivo Zodazivu")), QByteArray("old"));
        expectOneBox(c.message, QStringLiteral("Trouble"), MessageIcon::Critical);
        // The first call clears the folder case, the second a file or the link itself. Without the
        // removal, write() would follow the link and fill "elsewhere", leaving the link in place
        // for the next case.
        QDir(path(QStringLiteral("kivoUpgrade"))).removeRecursively();
        QFile::remove(path(QStringLiteral("kivoUpgrade")));
        write(QStringLiteral("kivoUpgrade"), "new");
    }
}

TEST_F(UpgradeSwapTest, WithoutWriteAccessAsksForAnAdministrator) {
    QStringList checked;
    // Keeps the arguments, so the test also proves that the check gets the folder and the
    // program's full path.
    swap.accessCheck = [&checked](const QString& folder, const QString& program) {
        checked = {folder, program};
        return false;
    };
    EXPECT_EQ(swap.run(QStringLiteral("kivoUpgrade")), SwapOutcome::NoAccess);
    EXPECT_EQ(checked, (QStringList{folder.path(), path(QStringLiteral("Kivo Zodazivu"))}));
    EXPECT_EQ(folderState(), QByteArray("old|older|new|-"));
    expectOneBox(QStringLiteral("Must be run as Administrator to upgrade version."),
                 QStringLiteral("Require Admin"), MessageIcon::Exclamation);
}

TEST_F(UpgradeSwapTest, AProgramFolderThatIsNoFolderCannotBeWritten) {
    EXPECT_TRUE(canReplaceProgram(folder.path(), path(QStringLiteral("Kivo Zodazivu"))));
    // A regular file can hold no entries whatever the user's rights, so the result does not depend
    // on permission bits, which root would bypass.
    const QString notAFolder = path(QStringLiteral("Kivo Zodazivu Prev"));
    EXPECT_FALSE(canReplaceProgram(notAFolder, notAFolder + QStringLiteral("/Kivo Zodazivu")));
}

TEST_F(UpgradeSwapTest, AFailedStepPutsTheProgramBack) {
    // The real rename is copied before the loop, so the second pass wraps it and not the first
    // pass's replacement.
    const auto rename = swap.renameFile;
    for (int failingStep : {1, 2}) {
        SCOPED_TRACE(failingStep);
        messages.clear();
        int step = 0;
        swap.renameFile = [&](const QString& from, const QString& to) {
            // Only the chosen call fails. With failingStep 2, call 1 really renames, call 2
            // returns EACCES, and later calls work again, which lets the swap undo call 1.
            return ++step == failingStep ? EACCES : rename(from, to);
        };
        EXPECT_EQ(swap.run(QStringLiteral("kivoUpgrade")), SwapOutcome::Failed);
        EXPECT_EQ(content(QStringLiteral("Kivo Zodazivu")), QByteArray("old"));
        EXPECT_EQ(content(QStringLiteral("kivoUpgrade")), QByteArray("new"));
        expectOneBox(QStringLiteral("Error:  70 'Permission denied'"), QStringLiteral("Trouble"),
                     MessageIcon::Critical);
    }
}

}  // namespace
