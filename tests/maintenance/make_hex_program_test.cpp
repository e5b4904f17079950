// The built program run with "/MKHEX" as a process: which files it scrambles, and what the copy holds
// when read by a reader written apart from the program.
#include "hex_fixture.h"
#include "support/child_process.h"
#include "support/failing_sync.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace kestal::test;

namespace {

constexpr int kProcessTimeoutMs = 60000;

struct ProgramRun {
    int exitCode = -1;
    QStringList boxes;
    QStringList reasons;  // why no copy was written, as standard error says
    QString standardError;
};

class MakeHexProgramTest : public ::testing::Test {
  protected:
    MakeHexProgramTest() {
        QFile answers(answersFile());
        answers.open(QIODevice::WriteOnly);
    }
    QString path(const QString& name) const { return QDir(home.path()).filePath(name); }
    QString answersFile() const { return QDir(runtime.path()).filePath(QStringLiteral("answers")); }

    ProgramRun run(const QStringList& arguments, const QHash<QString, QString>& extraEnvironment = {}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (auto variable = extraEnvironment.cbegin(); variable != extraEnvironment.cend(); ++variable)
            environment.insert(variable.key(), variable.value());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("KESTAL_HOME"), home.path());
        environment.insert(QStringLiteral("KESTAL_MESSAGE_ANSWERS"), answersFile());
        process.setProcessEnvironment(environment);
        endWithThisProcess(process);
        process.start(QStringLiteral(KESTAL_PROGRAM), QStringList{QStringLiteral("/MKHEX")} + arguments);
        ProgramRun result;
        if (!process.waitForFinished(kProcessTimeoutMs)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.standardError = QString::fromLocal8Bit(process.readAllStandardError());
        for (const QString& line : result.standardError.split(u'\n')) {
            if (line.startsWith(QStringLiteral("message box ")))
                result.boxes.append(line);
            else if (line.startsWith(QStringLiteral("MKHEX: ")))
                result.reasons.append(line);
        }
        return result;
    }

    QTemporaryDir home;
    QTemporaryDir runtime;
};

}  // namespace

TEST_F(MakeHexProgramTest, ScramblesAPlainFileOfMoreThan800RecordLinesBesideIt) {
    const HexFixture fixture = largeProgramFixture();
    ASSERT_GT(fixture.recordLines(), 800);
    struct Case {
        QStringList switches;
        int bootBlock;
    };
    const Case cases[] = {{{}, 0x400}, {{QStringLiteral("/B1K")}, 0x400}, {{QStringLiteral("/B2K")}, 0x800}};
    for (const Case& c : cases) {
        const QString hex = path(QStringLiteral("firmware.hex"));
        ASSERT_TRUE(writeFile(hex, fixture.text("\n")));
        QFile::remove(path(QStringLiteral("firmwaree.hex")));
        const ProgramRun result = run(QStringList{hex} + c.switches);
        EXPECT_EQ(result.exitCode, 0) << c.switches.join(' ').toStdString();
        EXPECT_TRUE(result.boxes.isEmpty()) << result.boxes.join('\n').toStdString();
        const ScrambledCopy copy = readScrambledCopy(readFile(path(QStringLiteral("firmwaree.hex"))));
        EXPECT_EQ(copy.lines, fixture.keptLines(c.bootBlock)) << c.bootBlock;
        EXPECT_TRUE(copy.trailerFound);
        EXPECT_TRUE(copy.trailerLast);
        EXPECT_EQ(copy.trailer, copy.byteTotal);
        EXPECT_EQ(readFile(hex), fixture.text("\n")) << "the plain file is left as it was";
    }
}

// A copy whose sync or close the disk refuses (a network share, a quota, a failing disk) is not taken for
// written: the mode says why and fails, and the earlier copy stays whole with nothing beside it.
TEST_F(MakeHexProgramTest, ACopyWhoseSyncOrCloseIsRefusedFailsAndKeepsTheEarlierCopy) {
    QTemporaryDir folder;
    const QString hex = QDir(folder.path()).filePath(QStringLiteral("firmware.hex"));
    const QString copy = QDir(folder.path()).filePath(QStringLiteral("firmwaree.hex"));
    ASSERT_TRUE(writeFile(hex, plainProgram(900)));
    ASSERT_TRUE(writeFile(copy, "an earlier copy"));
    for (const LateRefusal& refusal : kFileRefusals) {
        SCOPED_TRACE(describe(refusal));
        // The copy's own file, not the reading of the plain one.
        const ProgramRun result =
            run({hex}, refusalInChild(refusal, folder.path(), QStringLiteral("firmwaree.hex")));
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.standardError.contains(qt_error_string(refusal.error)))
            << result.standardError.toStdString();
        EXPECT_EQ(result.reasons,
                  QStringList{QStringLiteral("MKHEX: The scrambled copy of '%1' was not written.").arg(hex)});
        EXPECT_EQ(readFile(copy), "an earlier copy");
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("firmware.hex"), QStringLiteral("firmwaree.hex")}));
    }
}

// Only the folder's sync refused, after the copy took its name: the copy is whole and the mode succeeds,
// its words saying only that the copy's lasting through a power loss is not assured.
TEST_F(MakeHexProgramTest, ACopyWhoseFolderSyncIsRefusedIsWrittenAndSaidToBeNotAssured) {
    QTemporaryDir folder;
    const QString hex = QDir(folder.path()).filePath(QStringLiteral("firmware.hex"));
    const QString copy = QDir(folder.path()).filePath(QStringLiteral("firmwaree.hex"));
    ASSERT_TRUE(writeFile(hex, plainProgram(900)));
    const ProgramRun result =
        run({hex}, refusalInChild({RefusedCall::Sync, 1, EIO}, folder.path(), kTheFolderItself));
    EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_TRUE(result.reasons.isEmpty()) << result.reasons.join(u'|').toStdString();
    ASSERT_EQ(result.boxes.size(), 1) << result.standardError.toStdString();
    EXPECT_TRUE(result.boxes[0].contains(QStringLiteral(" Exclamation: ") + unassuredWords(copy)))
        << result.boxes[0].toStdString();
    EXPECT_TRUE(readScrambledCopy(readFile(copy)).trailerFound);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("firmware.hex"), QStringLiteral("firmwaree.hex")}));
}

TEST_F(MakeHexProgramTest, LeavesOtherFilesAlone) {
    struct Case {
        const char* name;
        QByteArray text;
        int exitCode;
        int boxes;
        const char* reason;
    };
    QByteArray damaged = plainProgram(900);
    const qsizetype record = damaged.indexOf("\r\n:") + 2;
    damaged[record + 11] = damaged[record + 11] == '0' ? '1' : '0';  // a data digit of the second record
    const Case cases[] = {
        {"at most 800 record lines", plainProgram(799), 2, 0, "record lines, not more than 800"},
        {"a matching trailer", QByteArray(), 4, 0, "already carries its matching checksum trailer"},
        {"a wrong record checksum", damaged, 3, 1, "has records with wrong checksums"},
    };
    for (const Case& c : cases) {
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
        const QString hex = path(QStringLiteral("fw.hex"));
        if (c.text.isEmpty()) {
            // The scrambled copy of a large file, given again.
            ASSERT_TRUE(writeFile(hex, plainProgram(900)));
            ASSERT_EQ(run({hex}).exitCode, 0);
            ASSERT_TRUE(QFile::rename(path(QStringLiteral("fwe.hex")), hex + QStringLiteral(".tmp")));
            QFile::remove(hex);
            ASSERT_TRUE(QFile::rename(hex + QStringLiteral(".tmp"), hex));
        } else {
            ASSERT_TRUE(writeFile(hex, c.text));
        }
        const ProgramRun result = run({hex});
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(result.boxes.size(), c.boxes) << c.name << ": " << result.boxes.join('\n').toStdString();
        ASSERT_EQ(result.reasons.size(), 1) << c.name;
        EXPECT_TRUE(result.reasons[0].contains(QLatin1String(c.reason))) << result.reasons[0].toStdString();
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("fwe.hex")))) << c.name;
    }
}

// "/MKHEX" alone names no hex file: the developer mode says so and ends with status 1, as for words too
// short to be a file; it is not taken for a project path.
TEST_F(MakeHexProgramTest, MakeHexAloneSaysThatTheHexFileIsMissing) {
    const ProgramRun result = run({});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.boxes.isEmpty()) << result.boxes.join('\n').toStdString();
    EXPECT_EQ(
        result.reasons,
        QStringList{"MKHEX: No hex file named (a name of at least 6 characters); nothing was scrambled."});
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList())
        << "no project made or opened";
}
