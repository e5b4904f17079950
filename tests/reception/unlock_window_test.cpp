#include "unlock_window.h"

#include "common/design_font.h"
#include "common/project_database.h"
#include "common/settings.h"
#include "common/window_registry.h"
#include "password_hash.h"
#include "reception_fixture.h"
#include "reception_mode.h"
#include "support/clipped_text.h"
#include "support/failing_sync.h"
#include "support/refused_writes.h"
#include "support/stub_windows.h"
#include "unlock_check.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace kestal::test {
namespace {

class UnlockWindowTest : public ReceptionTest {
  protected:
    void SetUp() override {
        ReceptionTest::SetUp();
        unlockMainWindowOpener() = [this] {
            ++mainWindowShown;
            // The main window comes first, then the settings window.
            settingsShownBeforeMainWindow = WindowRegistry::loaded<ReceptionMode>() &&
                                            WindowRegistry::loaded<ReceptionMode>()->isVisible();
        };
    }
    void TearDown() override {
        unlockMainWindowOpener() = nullptr;
        ReceptionTest::TearDown();
    }
    UnlockWindow* show() {
        auto* window = WindowRegistry::instance<UnlockWindow>();
        window->show();
        return window;
    }
    static QLineEdit* entry(UnlockWindow* window) {
        return window->findChild<QLineEdit*>(QStringLiteral("Text1"));
    }
    // Types the entry and presses "Unlock"; whether the desk opened.
    bool unlock(const QString& text) {
        WindowRegistry::instance<UnlockWindow>()->hide();
        UnlockWindow* window = show();
        QTest::keyClicks(entry(window), text);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        return !window->isVisible();
    }
    bool settingsWindowShown() const {
        return WindowRegistry::loaded<ReceptionMode>() &&
               WindowRegistry::loaded<ReceptionMode>()->isVisible();
    }

    struct ToolRun {
        int exitCode = -1;
        QString standardError;
        QByteArray standardOutput;
    };
    // The service-code tool given NIGHTDESK on its standard input.
    static ToolRun runTool(const QProcessEnvironment& environment, const QStringList& arguments) {
        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(KESTAL_SERVICE_CODE_TOOL), arguments);
        tool.write("NIGHTDESK\n");
        tool.closeWriteChannel();
        if (!tool.waitForFinished(30000)) {
            tool.kill();
            tool.waitForFinished();
        }
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                QString::fromLocal8Bit(tool.readAllStandardError()), tool.readAllStandardOutput()};
    }

    int mainWindowShown = 0;
    bool settingsShownBeforeMainWindow = false;
};

TEST_F(UnlockWindowTest, ShowsItsPromptAndAMaskedBox) {
    UnlockWindow* window = show();
    EXPECT_EQ(window->objectName(), "frmUnlock");
    EXPECT_EQ(window->windowTitle(), "Unlock");
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label1"))->text(), "Enter Unlock Password");
    EXPECT_EQ(entry(window)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("Command1"))->text(), "Unlock");
    for (double pointSize : {kDesignPointSize, 12.0}) {
        const ScopedFontSize font(pointSize);
        unloadAllWindows();
        window = show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_EQ(clippedTexts(window), QStringList()) << pointSize;
    }
}

TEST_F(UnlockWindowTest, TheDefaultPasswordOpensExactlyAsTyped) {
    const struct {
        const char* entry;
        bool opens;
    } cases[] = {
        {"hazelnut", false}, {"HAZELNUT ", false}, {" HAZELNUT", false}, {"", false}, {"HAZELNUT", true}};
    for (const auto& c : cases) {
        messages.clear();
        EXPECT_EQ(unlock(QString::fromUtf8(c.entry)), c.opens) << c.entry;
        if (c.opens)
            continue;
        ASSERT_EQ(messages.shown().size(), 1) << c.entry;
        const MessageRequest message = messages.shown().constFirst();
        EXPECT_EQ(message.text, "Wrong Password");
        EXPECT_EQ(message.title, "Unlock");
        EXPECT_EQ(message.icon, MessageIcon::Exclamation);
        EXPECT_EQ(message.buttons, MessageButtons::Ok);
        // The entry stays as typed; the next showing starts empty.
        EXPECT_EQ(entry(WindowRegistry::instance<UnlockWindow>())->text(), QString::fromUtf8(c.entry));
        WindowRegistry::instance<UnlockWindow>()->hide();
        EXPECT_EQ(mainWindowShown, 0);
        EXPECT_FALSE(settingsWindowShown());
    }
    EXPECT_TRUE(messages.shown().isEmpty());
    EXPECT_EQ(mainWindowShown, 1);
    EXPECT_FALSE(settingsShownBeforeMainWindow);
    EXPECT_TRUE(settingsWindowShown());
    // Shown again, the box is empty.
    EXPECT_EQ(entry(show())->text(), "");
}

TEST_F(UnlockWindowTest, EnterInTheBoxActsAsUnlock) {
    UnlockWindow* window = show();
    QTest::keyClicks(entry(window), QStringLiteral("HAZELNUT"));
    QTest::keyClick(entry(window), Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(mainWindowShown, 1);
}

TEST_F(UnlockWindowTest, APasswordTypedButNotStoredOpens) {
    ReceptionMode* settings = WindowRegistry::instance<ReceptionMode>();
    QTest::keyClicks(settings->findChild<QLineEdit*>(QStringLiteral("Text1")), QStringLiteral("front"));
    EXPECT_FALSE(unlock(QStringLiteral("HAZELNUT")));
    EXPECT_TRUE(unlock(QStringLiteral("front")));
    EXPECT_EQ(stored(QStringLiteral("password")), "HAZELNUT");
}

TEST_F(UnlockWindowTest, AStoredHashOpensAndTheServiceCodeOnlyWhenSet) {
    sql(QStringLiteral("UPDATE reception SET password = '%1';").arg(passwordHash(QStringLiteral("lobby"))));
    EXPECT_TRUE(unlock(QStringLiteral("lobby")));
    EXPECT_FALSE(unlock(QStringLiteral("SERVICEAB")));
    EXPECT_FALSE(isServiceCode(QStringLiteral("SERVICEAB")));

    setSetting(QString::fromLatin1(kServiceCodeSetting), passwordHash(QStringLiteral("SERVICEAB")));
    EXPECT_TRUE(unlock(QStringLiteral("SERVICEAB")));
    EXPECT_FALSE(unlock(QStringLiteral("serviceab")));
    EXPECT_FALSE(unlock(QStringLiteral("SERVICEAC")));
    EXPECT_TRUE(unlock(QStringLiteral("lobby")));
    // A setting that is no hash opens nothing.
    setSetting(QString::fromLatin1(kServiceCodeSetting), QStringLiteral("SERVICEAB"));
    EXPECT_FALSE(unlock(QStringLiteral("SERVICEAB")));
}

// A stored password or service code whose hash records more iterations than this program ever uses (the
// most a hash can record would hold the program some 40 s a check) is damage: said naming the file that
// holds it, answered at once, and it opens nothing. A hash the program wrote still opens.
TEST_F(UnlockWindowTest, AHashOfTooManyIterationsIsToldAsDamageNamingItsFile) {
    const QString hugeCount = QStringLiteral("$k3$AQIDBAUG////Ko/KQd/9zei/3Czd");
    const auto damage = [](const QString& what, const QString& file) {
        return QStringLiteral(
                   "The %1 kept in %2 is damaged: its hash records 16777215 iterations, outside "
                   "the 1000 to 400000 this program uses. It opens nothing; set it again.")
            .arg(what, file);
    };
    // Not seen as damage, each check below would run the whole count.
    ASSERT_EQ(damagedPasswordHashCount(hugeCount), 0xFFFFFF);
    sql(QStringLiteral("UPDATE reception SET password = '%1';").arg(hugeCount));
    messages.clear();
    EXPECT_FALSE(unlock(QStringLiteral("HAZELNUT")));
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown()[0].text, damage(QStringLiteral("reception password"), gDatabasePath));
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral("Unlock"));
    EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Critical);
    EXPECT_EQ(mainWindowShown, 0);

    // The service code still opens; a damaged one is said too.
    setSetting(QString::fromLatin1(kServiceCodeSetting), passwordHash(QStringLiteral("SERVICEAB")));
    EXPECT_TRUE(unlock(QStringLiteral("SERVICEAB")));
    setSetting(QString::fromLatin1(kServiceCodeSetting), hugeCount);
    sql(QStringLiteral("UPDATE reception SET password = '%1';").arg(passwordHash(QStringLiteral("lobby"))));
    unloadAllWindows();
    messages.clear();
    EXPECT_FALSE(unlock(QStringLiteral("SERVICEAB")));
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown()[0].text, damage(QStringLiteral("service code"), settingsPath()));
    EXPECT_TRUE(unlock(QStringLiteral("lobby")));
}

TEST_F(UnlockWindowTest, TheToolKeepsOnlyTheServiceCodesHash) {
    // As a settings file typed in by hand is left: readable by every account.
    const QString ini = path(QStringLiteral("kestal.ini"));
    QFile typed(ini);
    ASSERT_TRUE(typed.open(QIODevice::Append));
    typed.close();
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                   QFileDevice::ReadOther);
    QProcess tool;
    tool.start(QStringLiteral(KESTAL_SERVICE_CODE_TOOL), QStringList());
    tool.write("NIGHTDESK\n");
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QString kept = setting(QString::fromLatin1(kServiceCodeSetting), QString()).toString();
    EXPECT_TRUE(isPasswordHash(kept)) << kept.toStdString();
    EXPECT_FALSE(fileBytes(ini).contains("NIGHTDESK"));
    EXPECT_TRUE(isReadableByOwnerOnly(ini));
    EXPECT_TRUE(unlock(QStringLiteral("NIGHTDESK")));

    // Anything but nine upper-case letters is refused; --clear removes the code.
    tool.start(QStringLiteral(KESTAL_SERVICE_CODE_TOOL), QStringList());
    tool.write("nightdesk\n");
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_EQ(setting(QString::fromLatin1(kServiceCodeSetting), QString()).toString(), kept);
    tool.start(QStringLiteral(KESTAL_SERVICE_CODE_TOOL), {QStringLiteral("--clear")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0);
    EXPECT_FALSE(unlock(QStringLiteral("NIGHTDESK")));
}

// A settings file the disk refuses: the tool says so and fails, rather than saying the code was set.
TEST_F(UnlockWindowTest, TheToolSaysWhenTheSettingsFileCannotBeWritten) {
    test::SmallFilesystem home(4096);
    if (!home.isReady())
        GTEST_SKIP() << home.whyNot();
    ASSERT_TRUE(home.makeReadOnly());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kProgramFolderVariable), home.path());
    const QString ini = home.filePath(QStringLiteral("kestal.ini"));
    for (const QStringList& arguments : {QStringList(), QStringList{QStringLiteral("--clear")}}) {
        const ToolRun run = runTool(environment, arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.standardError,
                  QStringLiteral("The service code was not changed: %1 could not be written (Read-only file "
                                 "system).\n")
                      .arg(ini));
        EXPECT_TRUE(run.standardOutput.isEmpty());
    }
}

// A full disk: the tool gives the system's reason and fails; the settings file stays as it was.
TEST_F(UnlockWindowTest, TheToolGivesTheSystemsReasonWhenTheDiskIsFull) {
    test::SmallFilesystem home(64 * 1024);
    if (!home.isReady())
        GTEST_SKIP() << home.whyNot();
    const QString ini = home.filePath(QStringLiteral("kestal.ini"));
    const QByteArray old = "; set up by hand\n[Reception]\nServiceCode=\n";
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(old), old.size());
        file.close();
        QFile filler(home.filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kProgramFolderVariable), home.path());
    const ToolRun run = runTool(environment, {});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.standardError,
              QStringLiteral("The service code was not changed: %1 could not be written (No space left on "
                             "device).\n")
                  .arg(ini));
    EXPECT_EQ(fileBytes(ini), old);
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{QStringLiteral("filler"), QStringLiteral("kestal.ini")}));
}

// A settings file written by hand keeps its comments, blank lines and other settings as they were; the
// service code's line goes into its section.
TEST_F(UnlockWindowTest, TheToolKeepsTheLinesOfAHandWrittenSettingsFile) {
    const QString ini = path(QStringLiteral("kestal.ini"));
    const QByteArray before =
        "; Kestal on the front desk machine\r\n[ComPorts]\r\nCOM1 = /dev/ttyUSB0\r\n\r\n"
        "; the desk\r\n[Reception]\r\nPasswordHashIterations=1000 \r\n\r\n; end\r\n";
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(before), before.size());
    }
    const ToolRun set = runTool(QProcessEnvironment::systemEnvironment(), {});
    ASSERT_EQ(set.exitCode, 0) << set.standardError.toStdString();
    const QString kept = setting(QString::fromLatin1(kServiceCodeSetting), QString()).toString();
    ASSERT_TRUE(isPasswordHash(kept)) << kept.toStdString();
    QByteArray expected = before;
    expected.replace("PasswordHashIterations=1000 \r\n",
                     "PasswordHashIterations=1000 \r\nServiceCode=" + kept.toLatin1() + "\r\n");
    EXPECT_EQ(fileBytes(ini), expected);
    EXPECT_TRUE(unlock(QStringLiteral("NIGHTDESK")));

    const ToolRun cleared = runTool(QProcessEnvironment::systemEnvironment(), {QStringLiteral("--clear")});
    ASSERT_EQ(cleared.exitCode, 0) << cleared.standardError.toStdString();
    expected.replace("ServiceCode=" + kept.toLatin1(), "ServiceCode=");
    EXPECT_EQ(fileBytes(ini), expected);
}

// A settings file whose sync or close the disk refuses (a network share, a quota, a failing disk): the
// tool says so with the reason and fails, the old file whole and nothing beside it.
TEST_F(UnlockWindowTest, TheToolSaysWhenTheSettingsFilesSyncOrCloseIsRefused) {
    QTemporaryDir home;
    const QString ini = QDir(home.path()).filePath(QStringLiteral("kestal.ini"));
    const QByteArray old = "[Reception]\nServiceCode=\n";
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
    file.close();
    for (const LateRefusal& refusal : kFileRefusals) {
        for (const QStringList& arguments : {QStringList(), QStringList{QStringLiteral("--clear")}}) {
            SCOPED_TRACE(describe(refusal) + " " + arguments.join(u' ').toStdString());
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kProgramFolderVariable), home.path());
            // The settings file's own writes: not the read of the old one.
            refuseInChild(environment, refusal, home.path(), QStringLiteral("kestal.ini."));
            const ToolRun run = runTool(environment, arguments);
            EXPECT_EQ(run.standardError,
                      QStringLiteral("The service code was not changed: %1 could not be written (%2).\n")
                          .arg(ini, qt_error_string(refusal.error)));
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.standardOutput.isEmpty());
            EXPECT_EQ(fileBytes(ini), old);
            EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden),
                      QStringList{QStringLiteral("kestal.ini")});
        }
    }
}

TEST_F(UnlockWindowTest, TheToolMakesANewSettingsFileReadableByItsOwnerOnly) {
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kProgramFolderVariable), home.path());
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(KESTAL_SERVICE_CODE_TOOL), QStringList());
    tool.write("NIGHTDESK\n");
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QString ini = QDir(home.path()).filePath(QStringLiteral("kestal.ini"));
    EXPECT_TRUE(fileBytes(ini).contains("ServiceCode"));
    EXPECT_TRUE(isReadableByOwnerOnly(ini));
}

}  // namespace
}  // namespace kestal::test
