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

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <functional>

namespace kestal::test {
namespace {

// A socket listening under `path`, left open for the test program's life (a closed one's name stays).
bool makeListeningSocket(const QString& path) {
    auto* server = new QLocalServer(QCoreApplication::instance());
    return server->listen(path);
}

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

    // kestal.ini in `home` holding `bytes`; its path.
    static QString writeSettingsFile(const QTemporaryDir& home, const QByteArray& bytes) {
        const QString ini = QDir(home.path()).filePath(QStringLiteral("kestal.ini"));
        QFile file(ini);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return ini;
    }
    // The tool's environment with `home` as its program folder.
    static QProcessEnvironment toolEnvironment(const QTemporaryDir& home) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kProgramFolderVariable), home.path());
        return environment;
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

    // --clear removes the line, and only it.
    const ToolRun cleared = runTool(QProcessEnvironment::systemEnvironment(), {QStringLiteral("--clear")});
    ASSERT_EQ(cleared.exitCode, 0) << cleared.standardError.toStdString();
    EXPECT_EQ(fileBytes(ini), before);
    EXPECT_FALSE(unlock(QStringLiteral("NIGHTDESK")));
}

// A settings file whose sync or close the disk refuses (a network share, a quota, a failing disk), or
// its rename (a share that takes the bytes but not the name): the tool says so with the system's reason
// and fails, the old file whole and nothing beside it.
TEST_F(UnlockWindowTest, TheToolSaysWhenTheSettingsFilesSyncOrCloseIsRefused) {
    QTemporaryDir home;
    const QByteArray old = "[Reception]\nServiceCode=\n";
    const QString ini = writeSettingsFile(home, old);
    // The settings file's own writes, not the read of the old one; any rename of a name the settings
    // take.
    QList<std::pair<LateRefusal, QString>> refusals;
    for (const LateRefusal& refusal : kFileRefusals)
        refusals.append({refusal, QStringLiteral("kestal.ini.")});
    for (const int error : {EACCES, EXDEV})
        refusals.append({{RefusedCall::Rename, 1, error}, QStringLiteral("kestal")});
    for (const auto& [refusal, namePart] : refusals) {
        for (const QStringList& arguments : {QStringList(), QStringList{QStringLiteral("--clear")}}) {
            SCOPED_TRACE(describe(refusal) + " " + arguments.join(u' ').toStdString());
            QProcessEnvironment environment = toolEnvironment(home);
            refuseInChild(environment, refusal, home.path(), namePart);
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

// Only the folder's sync refused, after the new settings file took its name: the code is set (or
// removed), said so, and the words add that its lasting through a power loss is not assured; the tool
// succeeds. Without the refusal it says nothing more.
TEST_F(UnlockWindowTest, TheToolSaysASettingsFileWhoseFolderSyncIsRefusedIsWrittenButNotAssured) {
    QTemporaryDir home;
    const QByteArray old = "; by hand\n[Reception]\nPasswordHashIterations=1000\n";
    const QString ini = writeSettingsFile(home, old);
    const QString unassured = unassuredWords(ini) + u'\n';
    for (const bool refused : {false, true}) {
        for (const QStringList& arguments : {QStringList(), QStringList{QStringLiteral("--clear")}}) {
            SCOPED_TRACE((refused ? "refused " : "not refused ") + arguments.join(u' ').toStdString());
            QProcessEnvironment environment = toolEnvironment(home);
            if (refused)
                refuseInChild(environment, {RefusedCall::Sync, 1, EIO}, home.path(), kTheFolderItself);
            const ToolRun run = runTool(environment, arguments);
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.standardError, refused ? unassured : QString());
            const QByteArray now = fileBytes(ini);
            if (arguments.isEmpty()) {
                EXPECT_EQ(run.standardOutput,
                          QStringLiteral("Service code set in %1.\n").arg(ini).toLocal8Bit());
                EXPECT_TRUE(now.startsWith(old + "ServiceCode=")) << now.toStdString();
            } else {
                EXPECT_EQ(run.standardOutput, QByteArray("Service code removed.\n"));
                EXPECT_EQ(now, old);
            }
            EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden),
                      QStringList{QStringLiteral("kestal.ini")});
        }
    }
}

// A settings file written by hand with blanks around its '=': the tool replaces that line, and --clear
// removes it, rather than leaving the old code beside the new.
TEST_F(UnlockWindowTest, TheToolReplacesAHandWrittenServiceCodeLineWithBlanksAroundItsEquals) {
    const QString ini = path(QStringLiteral("kestal.ini"));
    const QString old = passwordHash(QStringLiteral("OLDSECRET"));
    const QByteArray before =
        "[Reception]\r\nServiceCode = " + old.toLatin1() + "\r\nPasswordHashIterations=1000\r\n";
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(before), before.size());
    }
    ASSERT_TRUE(unlock(QStringLiteral("OLDSECRET")));
    const ToolRun set = runTool(QProcessEnvironment::systemEnvironment(), {});
    ASSERT_EQ(set.exitCode, 0) << set.standardError.toStdString();
    const QString kept = setting(QString::fromLatin1(kServiceCodeSetting), QString()).toString();
    EXPECT_EQ(fileBytes(ini),
              "[Reception]\r\nServiceCode=" + kept.toLatin1() + "\r\nPasswordHashIterations=1000\r\n");
    EXPECT_TRUE(unlock(QStringLiteral("NIGHTDESK")));
    EXPECT_FALSE(unlock(QStringLiteral("OLDSECRET")));

    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(before), before.size());
    }
    const ToolRun cleared = runTool(QProcessEnvironment::systemEnvironment(), {QStringLiteral("--clear")});
    ASSERT_EQ(cleared.exitCode, 0) << cleared.standardError.toStdString();
    EXPECT_EQ(fileBytes(ini), QByteArray("[Reception]\r\nPasswordHashIterations=1000\r\n"));
    EXPECT_FALSE(unlock(QStringLiteral("OLDSECRET")));
}

// A settings file that is no regular file (a named pipe, a socket, a device, a folder): the tool
// refuses it in words at once, without opening it (a pipe's open would wait for a writer for ever).
TEST_F(UnlockWindowTest, TheToolRefusesASettingsFileThatIsNoRegularFileWithoutOpeningIt) {
    const auto pipe = [](const QString& at) {
        return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0;
    };
    const struct {
        const char* made;
        const char* kind;
        std::function<bool(const QString&)> make;
    } cases[] = {
        {"a named pipe", "a named pipe", pipe},
        {"a link to a named pipe", "a named pipe",
         [&pipe](const QString& at) {
             return pipe(at + QStringLiteral(".pipe")) && QFile::link(at + QStringLiteral(".pipe"), at);
         }},
        {"a socket", "a socket", [](const QString& at) { return makeListeningSocket(at); }},
        // A device of its own (the null device's numbers), never a link to the system's: a writer that
        // replaced the file a link points to would replace that device.
        {"a device", "a device",
         [](const QString& at) {
             return ::mknod(QFile::encodeName(at).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
         }},
        {"a folder", "a folder", [](const QString& at) { return QDir().mkdir(at); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.made);
        QTemporaryDir home;
        const QString ini = QDir(home.path()).filePath(QStringLiteral("kestal.ini"));
        if (!c.make(ini)) {
            // Making a device needs root.
            EXPECT_EQ(std::string(c.made), "a device") << std::strerror(errno);
            continue;
        }
        for (const QStringList& arguments : {QStringList(), QStringList{QStringLiteral("--clear")}}) {
            const ToolRun run = runTool(toolEnvironment(home), arguments);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(
                run.standardError,
                QStringLiteral("The service code was not changed: %1 could not be written (it is %2, not "
                               "a regular file).\n")
                    .arg(ini, QLatin1String(c.kind)));
            EXPECT_TRUE(run.standardOutput.isEmpty());
            EXPECT_FALSE(QFileInfo(ini).isFile());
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
