// The built program run as a process: its message boxes answered from a script and written to its
// standard error, and the program ended once its start-up is complete.
#include "database/database_test_support.h"
#include "database/factory_database.h"
#include "program_files.h"
#include "scripted_message_boxes.h"
#include "single_instance.h"
#include "support/child_process.h"
#include "support/failing_sync.h"
#include "support/loopback_settings.h"
#include "support/refused_writes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>

using namespace kestal;

namespace {

constexpr int kProcessTimeoutMs = 60000;
// Root writes through any file mode: a test of files a user may not write runs the program as this
// unprivileged user (nobody) when it runs as root.
constexpr uid_t kUnprivilegedUser = 65534;
constexpr gid_t kUnprivilegedGroup = 65534;
constexpr mode_t kReadOnlyFile = 0444;
constexpr mode_t kReadOnlyFolder = 0555;
constexpr mode_t kProgramFolderMode = 0755;

bool isRoot() {
    return geteuid() == 0;
}

// Gives the tree at `path` to the unprivileged user.
bool giveToUnprivilegedUser(const QString& path) {
    const auto give = [](const QString& entry) {
        return ::chown(QFile::encodeName(entry).constData(), kUnprivilegedUser, kUnprivilegedGroup) == 0;
    };
    bool ok = give(path);
    QDirIterator entries(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        ok &= give(entries.next());
    return ok;
}

struct ProgramRun {
    int exitCode = -1;
    QStringList boxes;     // the message boxes the program showed, in order
    QString shownWindows;  // what KESTAL_CLOSE_AFTER_STARTUP reports
    QStringList log;       // every other line of its standard error
};

class ProgramProcessTest : public ::testing::Test {
  protected:
    ProgramProcessTest() {
        QDir(home.path()).mkpath(QStringLiteral("Data/Backup"));
        QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE),
                    homeFile(QStringLiteral("Data/Backup/lights.mdb")));
        QFile ini(homeFile(QStringLiteral("kestal.ini")));
        if (ini.open(QIODevice::WriteOnly)) {
            ini.write("[ComPorts]\n");
            for (int port = 1; port <= 14; ++port)
                ini.write(
                    QStringLiteral("COM%1=%2\n").arg(port).arg(homeFile(QStringLiteral("no-port"))).toUtf8());
        }
        ini.close();
        // A project that finds its bridge by discovery, or a version check, asks only this machine.
        EXPECT_TRUE(test::writeLoopbackNetworkSettings(home.path()));
        QFile answers(answersFile());
        answers.open(QIODevice::WriteOnly);
    }
    QString homeFile(const QString& name) const { return QDir(home.path()).filePath(name); }
    QString answersFile() const { return QDir(runtime.path()).filePath(QStringLiteral("answers")); }

    ProgramRun run(const QString& program, const QStringList& arguments, bool programFolderFromHome = true) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!launcher_.isEmpty())
            environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("KESTAL_MESSAGE_ANSWERS"), answersFile());
        environment.insert(QStringLiteral("KESTAL_EXIT_AFTER_STARTUP"), QStringLiteral("1"));
        for (auto variable = extraEnvironment.cbegin(); variable != extraEnvironment.cend(); ++variable)
            environment.insert(variable.key(), variable.value());
        if (programFolderFromHome)
            environment.insert(QStringLiteral("KESTAL_HOME"), home.path());
        else
            environment.remove(QStringLiteral("KESTAL_HOME"));
        process.setProcessEnvironment(environment);
        const qint64 limit = childFileSizeLimit;
        test::endWithThisProcess(process, [limit] {
            if (limit > 0)
                test::limitChildFileSize(limit);
        });
        if (launcher_.isEmpty())
            process.start(program, arguments);
        else
            process.start(launcher_.first(), launcher_.mid(1) + QStringList{program} + arguments);
        ProgramRun result;
        if (!process.waitForFinished(kProcessTimeoutMs)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        for (const QString& line : QString::fromLocal8Bit(process.readAllStandardError()).split(u'\n')) {
            if (line.startsWith(QStringLiteral("message box ")))
                result.boxes.append(line);
            else if (line.startsWith(QStringLiteral("shown windows: ")))
                result.shownWindows = line.mid(15);
            else if (!line.isEmpty())
                result.log.append(line);
        }
        return result;
    }
    ProgramRun runProgram(const QStringList& arguments) {
        return run(QStringLiteral(KESTAL_PROGRAM), arguments);
    }

    // Whether the program can be run by a user who may not write what runWithoutWriteAccess makes
    // read-only (says why not).
    bool canRunWithoutWriteAccess(std::string* whyNot) {
        if (!isRoot())
            return true;
        setpriv_ = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv_.isEmpty()) {
            *whyNot = "run as root, and setpriv is missing to run the program as another user";
            return false;
        }
        return true;
    }
    // Runs the program with the files and folders in `readOnly` made read-only (files 0444, folders
    // 0555) for the user who runs it. As root, that is an unprivileged user who owns the program folder;
    // the program is copied where that user can run it.
    ProgramRun runWithoutWriteAccess(const QStringList& arguments, const QStringList& readOnly) {
        QString program = QStringLiteral(KESTAL_PROGRAM);
        if (isRoot()) {
            program = QDir(programCopy_.path()).filePath(kProgramFileName);
            if (!QFile::exists(program))
                EXPECT_TRUE(QFile::copy(QStringLiteral(KESTAL_PROGRAM), program));
            ::chmod(QFile::encodeName(programCopy_.path()).constData(), kProgramFolderMode);
            EXPECT_TRUE(giveToUnprivilegedUser(home.path()));
            EXPECT_TRUE(giveToUnprivilegedUser(runtime.path()));
            launcher_ = {setpriv_, QStringLiteral("--reuid=%1").arg(kUnprivilegedUser),
                         QStringLiteral("--regid=%1").arg(kUnprivilegedGroup),
                         QStringLiteral("--clear-groups"), QStringLiteral("--")};
        }
        QList<QPair<QString, QFile::Permissions>> modes;
        for (const QString& path : readOnly) {
            modes.append({path, QFile::permissions(path)});
            ::chmod(QFile::encodeName(path).constData(),
                    QFileInfo(path).isDir() ? kReadOnlyFolder : kReadOnlyFile);
        }
        const ProgramRun result = run(program, arguments);
        // Writable again, so the folder can be removed.
        for (const auto& [path, permissions] : modes)
            QFile::setPermissions(path, permissions);
        launcher_.clear();
        return result;
    }

    // The program's messages are answered with these lines.
    void answer(const QStringList& answers) {
        QFile file(answersFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(answers.join(u'\n').toUtf8() + '\n');
    }

    QTemporaryDir home;
    QTemporaryDir runtime;
    QHash<QString, QString> extraEnvironment;
    // The program may write no file past this many bytes (0: no limit of the test's).
    qint64 childFileSizeLimit = 0;

  private:
    QTemporaryDir programCopy_;
    QString setpriv_;
    // The command that starts the program as another user, empty to start it as this one.
    QStringList launcher_;
};

const QString kCannotContinueLine = QStringLiteral(
    "message box \"Data File Error\" Ok Critical: The application encountered a problem with the Kivo Data "
    "File and cannot continue.\\r\\nIf the problem persists then reinstall the application.  -> Ok");

QString quoted(const QString& path) {
    return QLatin1Char('"') + path + QLatin1Char('"');
}

TEST_F(ProgramProcessTest, StartsOnTheDefaultProjectWithoutAnInterface) {
    const ProgramRun result = runProgram({});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.boxes, QStringList{QStringLiteral(
                                "message box \"Communications Error\" Ok Critical: Unable to find an "
                                "available COM port.  -> Ok")});
    EXPECT_TRUE(QFile::exists(homeFile(QStringLiteral("Data/lights.mdb"))));
}

TEST_F(ProgramProcessTest, TheWindowsGrowWithTheFontOnlyAsFarAsTheScreenHoldsThem) {
    struct Case {
        QSize screen;
        QString said;  // on standard error, empty for nothing
    };
    const QList<Case> cases{
        {QSize(1280, 1024),
         QStringLiteral("At 12 points the largest windows would not fit the screen (a window has 1264 x 984 "
                        "pixels); the text is drawn at 9.25 points instead.")},
        {QSize(1920, 1200), QString()},
    };
    QFile ini(homeFile(QStringLiteral("kestal.ini")));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("[Display]\nFontSize=12\n");
    ini.close();
    const QString screenFile = homeFile(QStringLiteral("screen.json"));
    for (const Case& c : cases) {
        QFile screen(screenFile);
        ASSERT_TRUE(screen.open(QIODevice::WriteOnly));
        screen.write(QStringLiteral(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": %1,
                                       "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                         .arg(c.screen.width())
                         .arg(c.screen.height())
                         .toUtf8());
        screen.close();
        extraEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                                QStringLiteral("offscreen:configfile=") + screenFile);
        const ProgramRun result = runProgram({});
        EXPECT_EQ(result.exitCode, 0);
        const QStringList said = result.log.filter(QStringLiteral(" points instead."));
        EXPECT_EQ(said, c.said.isEmpty() ? QStringList() : QStringList{c.said}) << c.screen.width();
    }
}

TEST_F(ProgramProcessTest, AProjectThatCannotBeUsedEndsWithAFailure) {
    const QString missing = homeFile(QStringLiteral("Office.kvd"));
    const QString text = homeFile(QStringLiteral("notes.kvd"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no database\n");
    file.close();
    const QString empty = homeFile(QStringLiteral("empty.kvd"));
    ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
    // A database whose 16-byte header is not the engine's.
    const QString wrongHeader = homeFile(QStringLiteral("header.kvd"));
    QByteArray headerBytes = test::fileBytes(QStringLiteral(KESTAL_FACTORY_DATABASE));
    headerBytes.replace(0, 16, QByteArray("SQLite format 2", 16));
    QFile wrong(wrongHeader);
    ASSERT_TRUE(wrong.open(QIODevice::WriteOnly));
    wrong.write(headerBytes);
    wrong.close();
    const auto corrupt = [](const QString& path) {
        return QStringLiteral(
                   "message box \"File Problem\" Ok Critical: Database file corrupt.\\r\\nData "
                   "file: '%1'  -> Ok")
            .arg(path);
    };
    const QString pipe = homeFile(QStringLiteral("pipe.kvd"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString cannotContinue = QStringLiteral(
        "message box \"Data File Error\" Ok Critical: The application encountered a problem with "
        "the Kivo Data File and cannot continue.\\r\\nIf the problem persists then reinstall the "
        "application.  -> Ok");
    struct Case {
        QString argument;
        QStringList boxes;
    };
    const Case cases[] = {
        {QLatin1Char('"') + missing + QLatin1Char('"'),
         {QStringLiteral(
              "message box \"Data file error.\" Ok Critical: Data file '%1' cannot be found.  -> Ok")
              .arg(missing),
          QStringLiteral(
              "message box \"Data File Error\" Ok Critical: The application encountered a problem with "
              "the Kivo Data File and cannot continue.\\r\\nIf the problem persists then reinstall the "
              "application.  -> Ok")}},
        {text, {corrupt(text)}},
        {empty, {corrupt(empty)}},
        {wrongHeader, {corrupt(wrongHeader)}},
        // Refused before it is opened: nothing ever writes into the pipe.
        {pipe,
         {QStringLiteral("message box \"Data file error.\" Ok Critical: Data File Error: 75\\r\\nPath/File "
                         "access error: not a regular file\\r\\nData file: '%1'  -> Ok")
              .arg(pipe),
          cannotContinue}},
    };
    for (const Case& c : cases) {
        const ProgramRun result = runProgram({c.argument});
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.exitCode, -1);
        EXPECT_EQ(result.boxes, c.boxes);
    }
}

// The first start on a factory copy damaged as disks and crashes damage files: it is refused before
// anything is copied, naming the factory copy and why, and no default project is made of it.
TEST_F(ProgramProcessTest, ADamagedFactoryCopyIsRefusedNamingItAndNothingIsWritten) {
    const QString factory = homeFile(QStringLiteral("Data/Backup/lights.mdb"));
    const QString working = homeFile(QStringLiteral("Data/lights.mdb"));
    const QByteArray sound = test::fileBytes(factory);
    ASSERT_GT(sound.size(), 4096);
    // The page size is the big-endian 16-bit number at offset 16 of the header.
    const int pageSize = (quint8(sound[16]) << 8) | quint8(sound[17]);
    QByteArray wrongMagic = sound;
    wrongMagic.replace(0, 15, "SQLite format 2");
    QByteArray hugePageCount = sound;
    hugePageCount.replace(28, 4, QByteArray::fromHex("7fffffff"));
    const QString malformed = QStringLiteral("database disk image is malformed");
    const QString corrupt = QStringLiteral("Database file corrupt.");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString reason;
    };
    const Case cases[] = {
        {"cut in half", sound.left(sound.size() / 2), malformed},
        {"cut to 100 bytes", sound.left(100), malformed},
        {"cut to one page", sound.left(pageSize), malformed},
        {"0 bytes", QByteArray(), corrupt},
        {"wrong magic string", wrongMagic, corrupt},
        {"page count 0x7fffffff", hugePageCount, malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(working);
        {
            QFile file(factory);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        }
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            const ProgramRun result = runProgram({});
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.boxes,
                      (QStringList{QStringLiteral("message box \"Data file error.\" Ok Critical: Data File "
                                                  "Error: %1: %2\\r\\nData file: '%3'\\r\\nFactory copy: "
                                                  "'%1'  -> Ok")
                                       .arg(factory, c.reason, working),
                                   kCannotContinueLine}));
            EXPECT_EQ(QDir(homeFile(QStringLiteral("Data")))
                          .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{QStringLiteral("Backup")});
            EXPECT_EQ(test::fileBytes(factory), c.bytes);
        }
    }
}

// The first start on a disk that refuses the copy of the default project: a file-size limit (which once
// ended the program by SIGXFSZ), a full filesystem, a read-only folder. The program says which file and
// why, ends, and leaves no part of the copy.
TEST_F(ProgramProcessTest, AFirstStartWhoseCopyTheDiskRefusesSaysWhyAndLeavesNoPartOfIt) {
    const QString factory = homeFile(QStringLiteral("Data/Backup/lights.mdb"));
    const QString working = homeFile(QStringLiteral("Data/lights.mdb"));
    const QByteArray factoryBytes = test::fileBytes(factory);
    constexpr qint64 kRoomBesideTheFactoryCopy = 16 * 1024;
    const auto refused = [&](const QString& why) {
        return QStringList{
            QStringLiteral("message box \"Data file error.\" Ok Critical: Data File Error: %1: "
                           "%2\\r\\nData file: '%1'\\r\\nFactory copy: '%3'  -> Ok")
                .arg(working, why, factory),
            kCannotContinueLine};
    };
    const auto dataEntries = [&] {
        return QDir(homeFile(QStringLiteral("Data")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };

    childFileSizeLimit = kRoomBesideTheFactoryCopy;
    const ProgramRun limited = runProgram({});
    childFileSizeLimit = 0;
    EXPECT_EQ(limited.exitCode, 1);
    EXPECT_EQ(limited.boxes, refused(QStringLiteral("File too large")));
    EXPECT_EQ(dataEntries(), QStringList{QStringLiteral("Backup")});

    struct Case {
        const char* name;
        bool readOnly;
        QString why;
    };
    for (const Case& c : {Case{"full", false, QStringLiteral("No space left on device")},
                          Case{"read-only", true, QStringLiteral("Read-only file system")}}) {
        SCOPED_TRACE(c.name);
        test::SmallFilesystem data(homeFile(QStringLiteral("Data")),
                                   factoryBytes.size() + kRoomBesideTheFactoryCopy);
        if (!data.isReady())
            GTEST_SKIP() << data.whyNot();
        ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("Backup")));
        QFile copy(factory);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        ASSERT_EQ(copy.write(factoryBytes), factoryBytes.size());
        copy.close();
        if (c.readOnly)
            ASSERT_TRUE(data.makeReadOnly());
        const ProgramRun result = runProgram({});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.boxes, refused(c.why));
        EXPECT_EQ(dataEntries(), QStringList{QStringLiteral("Backup")});
    }
}

// The first start on a disk that refuses the sync or close of the copy of the default project (a network
// share, a quota, a failing disk): said as a refused write is, naming the file; the program ends and
// leaves no part of the copy.
TEST_F(ProgramProcessTest, AFirstStartWhoseCopysSyncOrCloseIsRefusedSaysWhyAndLeavesNoPartOfIt) {
    const QString factory = homeFile(QStringLiteral("Data/Backup/lights.mdb"));
    const QString working = homeFile(QStringLiteral("Data/lights.mdb"));
    for (const test::LateRefusal& refusal : test::kFileRefusals) {
        SCOPED_TRACE(test::describe(refusal));
        // The copy's own file, not the factory copy read before it.
        extraEnvironment =
            test::refusalInChild(refusal, homeFile(QStringLiteral("Data")), QStringLiteral("lights.mdb."));
        const ProgramRun result = runProgram({});
        extraEnvironment.clear();
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(
            result.boxes,
            (QStringList{QStringLiteral("message box \"Data file error.\" Ok Critical: Data File Error: %1: "
                                        "%2\\r\\nData file: '%1'\\r\\nFactory copy: '%3'  -> Ok")
                             .arg(working, qt_error_string(refusal.error), factory),
                         kCannotContinueLine}));
        EXPECT_EQ(QDir(homeFile(QStringLiteral("Data")))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Backup")});
    }
}

// The first start's copy of the default project in place, and only the folder's sync refused: the
// program goes on with it, the words saying only that its lasting through a power loss is not assured.
TEST_F(ProgramProcessTest, AFirstStartWhoseCopysFolderSyncIsRefusedGoesOnAndSaysItIsNotAssured) {
    const QString working = homeFile(QStringLiteral("Data/lights.mdb"));
    extraEnvironment = test::refusalInChild({test::RefusedCall::Sync, 1, EIO},
                                            homeFile(QStringLiteral("Data")), test::kTheFolderItself);
    const ProgramRun result = runProgram({});
    extraEnvironment.clear();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(
        result.boxes,
        (QStringList{QStringLiteral("message box \"File Trouble\" Ok Exclamation: ") +
                         test::unassuredWords(working) + QStringLiteral("  -> Ok"),
                     QStringLiteral("message box \"Communications Error\" Ok Critical: Unable to find an "
                                    "available COM port.  -> Ok")}));
    EXPECT_EQ(test::fileBytes(working).left(16),
              test::fileBytes(homeFile(QStringLiteral("Data/Backup/lights.mdb"))).left(16));
    EXPECT_EQ(QDir(homeFile(QStringLiteral("Data"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("lights.mdb")});
}

// A kestal.ini that is no regular file is refused in words at once, without being opened (a named pipe's
// open would wait for a writer for ever): the program cannot know its settings and ends.
TEST_F(ProgramProcessTest, ASettingsFileThatIsNoRegularFileIsRefusedAtTheStartWithoutOpeningIt) {
    const QString ini = homeFile(QStringLiteral("kestal.ini"));
    const QByteArray settings = test::fileBytes(ini);
    const struct {
        const char* kind;
        std::function<bool()> make;
    } cases[] = {
        {"a named pipe", [&] { return ::mkfifo(QFile::encodeName(ini).constData(), 0600) == 0; }},
        {"a folder", [&] { return QDir().mkdir(ini); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        QFile::remove(ini);
        ASSERT_TRUE(c.make());
        const ProgramRun result = runProgram({});
        QDir().rmdir(ini);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.boxes,
                  QStringList{QStringLiteral(
                                  "message box \"Settings file error.\" Ok Critical: The settings file '%1' "
                                  "cannot be read: it is %2, not a regular file.\\r\\nRemove it, or put a "
                                  "settings file in its place.  -> Ok")
                                  .arg(ini, QLatin1String(c.kind))});
        EXPECT_FALSE(QFile::exists(homeFile(QStringLiteral("Data/lights.mdb"))));
    }
    // A settings file in its place again: the program starts.
    QFile::remove(ini);
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(settings) == settings.size());
    file.close();
    EXPECT_EQ(runProgram({}).exitCode, 0);
}

// Said in words, once, naming the file: a project that must be brought up to date first cannot be used.
TEST_F(ProgramProcessTest, AProjectTheUserMayNotWriteStartsOnlyWhenItIsAlreadyCurrent) {
    std::string whyNot;
    if (!canRunWithoutWriteAccess(&whyNot))
        GTEST_SKIP() << whyNot;
    const QString noComPort = QStringLiteral(
        "message box \"Communications Error\" Ok Critical: Unable to find an available COM port.  -> Ok");
    const auto readOnly = [](const QString& project) {
        return QStringLiteral("The project file '%1' is read-only: changes cannot be saved.").arg(project);
    };
    const auto cannotBeWritten = [&](const QString& project) {
        return QStringList{QStringLiteral("message box \"Data file error.\" Ok Critical: %1\\r\\nIt must be "
                                          "brought up to date before it can be opened.  -> Ok")
                               .arg(readOnly(project)),
                           kCannotContinueLine};
    };
    const auto saidOnce = [&](const QString& project) {
        return QStringList{QStringLiteral("message box \"Read-Only Project\" Ok Exclamation: %1  -> Ok")
                               .arg(readOnly(project)),
                           noComPort};
    };
    struct Case {
        const char* name;
        bool current;       // a whole project, else one holding only the factory tables
        bool folderLocked;  // its folder read-only, else the file itself
        int exitCode;
        bool refused;
    };
    const Case cases[] = {
        {"factory tables, read-only file", false, false, 1, true},
        {"factory tables, read-only folder", false, true, 1, true},
        {"current, read-only file", true, false, 0, false},
        {"current, read-only folder", true, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = homeFile(QString::fromUtf8(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString project = QDir(folder).filePath(QStringLiteral("Site.kvd"));
        if (c.current)
            ASSERT_TRUE(QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), project));
        else
            ASSERT_TRUE(createFactoryTables(project));
        const QByteArray before = test::fileBytes(project);

        const ProgramRun result =
            runWithoutWriteAccess({quoted(project)}, {c.folderLocked ? folder : project});

        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.boxes, c.refused ? cannotBeWritten(project) : saidOnce(project));
        EXPECT_EQ(test::fileBytes(project), before);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Site.kvd"});
    }
}

TEST_F(ProgramProcessTest, ASecondInstanceIsRefused) {
    SingleInstanceLock running(QDir(runtime.path()).filePath(kProgramFileName + QStringLiteral(".lock")));
    ASSERT_TRUE(running.tryLock());
    const ProgramRun result = runProgram({});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.exitCode, -1);
    EXPECT_EQ(result.boxes,
              QStringList{QStringLiteral(
                  "message box \"Kivo Zodazivu\" Ok NoIcon: Application Already Running  -> Ok")});
}

TEST_F(ProgramProcessTest, TheDownloadedUpgradeSwapsItselfIntoPlace) {
    QTemporaryDir folder;
    const QString upgrade = QDir(folder.path()).filePath(kUpgradeFileName);
    const QString program = QDir(folder.path()).filePath(kProgramFileName);
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTAL_PROGRAM), upgrade));
    QFile old(program);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("#!/bin/sh\n");
    old.close();
    old.setPermissions(old.permissions() | QFileDevice::ExeOwner);

    const ProgramRun result = run(upgrade, {}, false);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.boxes,
              QStringList{QStringLiteral(
                  "message box \"Info\" Ok Information: The program has been updated.  -> Ok")});
    EXPECT_FALSE(QFile::exists(upgrade));
    EXPECT_EQ(QFileInfo(program).size(), QFileInfo(QStringLiteral(KESTAL_PROGRAM)).size());
    QFile previous(QDir(folder.path()).filePath(kPreviousProgramFileName));
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), QByteArray("#!/bin/sh\n"));
}

}  // namespace

TEST_F(ProgramProcessTest, StartedAsTheReceptionDeskClosingTheDeskQuits) {
    const QString project = homeFile(QStringLiteral("Data/lights.mdb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), project));
    QFile::setPermissions(project, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    test::runSqliteScript(project, QStringLiteral("UPDATE reception SET Enable = 1;\n"));
    extraEnvironment.insert(QStringLiteral("KESTAL_CLOSE_AFTER_STARTUP"), QStringLiteral("reception"));
    answer({QStringLiteral("Ok"), QStringLiteral("Yes")});
    const ProgramRun result = runProgram({});
    EXPECT_EQ(result.exitCode, 0);
    // The desk in place of the main window.
    EXPECT_TRUE(result.shownWindows.split(u' ').contains(QStringLiteral("reception")))
        << result.shownWindows.toStdString();
    EXPECT_FALSE(result.shownWindows.split(u' ').contains(QStringLiteral("KIVO")))
        << result.shownWindows.toStdString();
    EXPECT_EQ(
        result.boxes,
        (QStringList{
            QStringLiteral("message box \"Communications Error\" Ok Critical: Unable to find an "
                           "available COM port.  -> Ok"),
            QStringLiteral("message box \"Quit\" Yes/No Question: Do you really want to quit?  -> Yes")}));
}

// A script whose answer is none of the box's buttons fails the run: the program says so on standard
// error and ends with its own status at that box, instead of taking the first button and going on.
TEST_F(ProgramProcessTest, AScriptedAnswerThatIsNoneOfTheButtonsFailsTheRun) {
    answer({QStringLiteral("Yes")});
    const ProgramRun result = runProgram({});
    EXPECT_EQ(result.exitCode, kUnofferedAnswerStatus);
    EXPECT_EQ(result.boxes, QStringList{QStringLiteral(
                                "message box \"Communications Error\" Ok Critical: Unable to find an "
                                "available COM port.  -> Yes?")});
    EXPECT_EQ(
        result.log.filter(QStringLiteral("KESTAL_MESSAGE_ANSWERS")),
        QStringList{QStringLiteral("KESTAL_MESSAGE_ANSWERS: line 1 answers \"Yes\", which is none of the "
                                   "box's buttons (Ok); the program ends.")});
}
