// The built program run as a process: its message boxes answered from a script and written to its
// standard error, and the program ended once its start-up is complete.
#include "program_files.h"
#include "single_instance.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace kestal;

namespace {

constexpr int kProcessTimeoutMs = 60000;

struct ProgramRun {
    int exitCode = -1;
    QStringList boxes;  // the message boxes the program showed, in order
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
        QFile answers(answersFile());
        answers.open(QIODevice::WriteOnly);
    }
    QString homeFile(const QString& name) const { return QDir(home.path()).filePath(name); }
    QString answersFile() const { return QDir(runtime.path()).filePath(QStringLiteral("answers")); }

    ProgramRun run(const QString& program, const QStringList& arguments, bool programFolderFromHome = true) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("KESTAL_MESSAGE_ANSWERS"), answersFile());
        environment.insert(QStringLiteral("KESTAL_EXIT_AFTER_STARTUP"), QStringLiteral("1"));
        if (programFolderFromHome)
            environment.insert(QStringLiteral("KESTAL_HOME"), home.path());
        else
            environment.remove(QStringLiteral("KESTAL_HOME"));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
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
        }
        return result;
    }
    ProgramRun runProgram(const QStringList& arguments) {
        return run(QStringLiteral(KESTAL_PROGRAM), arguments);
    }

    QTemporaryDir home;
    QTemporaryDir runtime;
};

TEST_F(ProgramProcessTest, StartsOnTheDefaultProjectWithoutAnInterface) {
    const ProgramRun result = runProgram({});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.boxes, QStringList{QStringLiteral(
                                "message box \"Communications Error\" Ok Critical: Unable to find an "
                                "available COM port.  -> Ok")});
    EXPECT_TRUE(QFile::exists(homeFile(QStringLiteral("Data/lights.mdb"))));
}

TEST_F(ProgramProcessTest, AProjectThatCannotBeUsedEndsWithAFailure) {
    const QString missing = homeFile(QStringLiteral("Office.kvd"));
    const QString text = homeFile(QStringLiteral("notes.kvd"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no database\n");
    file.close();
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
        {text, {QStringLiteral("message box \"File Problem\" Ok Critical: Database file corrupt.  -> Ok")}},
    };
    for (const Case& c : cases) {
        const ProgramRun result = runProgram({c.argument});
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.exitCode, -1);
        EXPECT_EQ(result.boxes, c.boxes);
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
