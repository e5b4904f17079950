/*
 * Runs the /MKHEX command on real files in the program folder of the test environment, with a fake
 * firmware window behind it. The fixture points the two definitions settings into that folder,
 * writes the files a test needs and hands runMakeHex a factory for the window. The fake writes
 * what it was asked into a record held by the fixture, so a test can compare the exit status, the
 * calls, the message boxes and standard error after the run.
 */
#include "make_hex_job.h"

#include "common/settings.h"
#include "support/link_test_environment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>

using namespace kestal;

namespace {

// Records what the developer mode asks of the firmware window, and reports a prepared check result.
class FakeFirmwareWindow final : public FirmwareBatchWindow {
  public:
    // Lives outside the window, which is handed over as a unique_ptr and may be gone by the time a
    // test looks at the result. The calls are kept in order, so a check made before the file is
    // prepared would show.
    struct Record {
        QString hexFile;
        bool bootBlock1K = false;
        bool bootBlock2K = false;
        QStringList calls;
    };
    // The four results are fixed at construction and do not depend on the file, so a one-line hex
    // file can pass for one of 801 lines.
    FakeFirmwareWindow(Record& record, QString status, int lines, int crcErrors, bool written)
        : record_(record),
          status_(std::move(status)),
          lines_(lines),
          crcErrors_(crcErrors),
          written_(written) {}

    void prepare(const QString& hexFile, bool bootBlock1K, bool bootBlock2K) override {
        record_.hexFile = hexFile;
        record_.bootBlock1K = bootBlock1K;
        record_.bootBlock2K = bootBlock2K;
        record_.calls.append(QStringLiteral("prepare"));
    }
    void checkFile() override { record_.calls.append(QStringLiteral("check")); }
    QString statusText() const override { return status_; }
    int recordLineCount() const override { return lines_; }
    int crcErrorCount() const override { return crcErrors_; }
    // Recorded even when the prepared result is false: the record tells that the copy was asked
    // for, not that it was written.
    bool encryptFile() override {
        record_.calls.append(QStringLiteral("encrypt"));
        return written_;
    }

  private:
    Record& record_;
    QString status_;
    int lines_;
    int crcErrors_;
    bool written_;
};

class MakeHexTest : public ::testing::Test {
  protected:
    // Only the paths are set; neither definitions file exists until a test writes it, which is how
    // the tests of missing definitions get theirs.
    MakeHexTest() {
        setSetting(QString::fromLatin1(kBridgeDefinitionsKey), path(QStringLiteral("versions.def")));
        setSetting(QString::fromLatin1(kDmxDefinitionsKey), path(QStringLiteral("canDMX.def")));
    }
    QString path(const QString& name) const { return QDir(env.programFolder.path()).filePath(name); }
    // A failed ASSERT returns from this helper alone, and the calling test goes on. The file is
    // flushed and closed when it goes out of scope, before the command reads it.
    void write(const QString& name, const QByteArray& text) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The defaults describe a file that is scrambled: loaded, no checksum errors, and 801 lines,
    // the smallest count above the limit of 800.
    FirmwareBatchWindowFactory window(const QString& status = QStringLiteral("Data Loaded"), int lines = 801,
                                      int crcErrors = 0, bool written = true) {
        // Captures the fixture by pointer, so the factory must not outlive the test. The count
        // rises when the factory is called, not when it is made.
        return [this, status, lines, crcErrors, written] {
            ++windowsMade;
            return std::make_unique<FakeFirmwareWindow>(record, status, lines, crcErrors, written);
        };
    }
    int run(const QStringList& words, const FirmwareBatchWindowFactory& factory) {
        return runMakeHex(QStringList{QStringLiteral("/MKHEX")} + words, factory);
    }

    test::LinkTestEnvironment env;
    FakeFirmwareWindow::Record record;
    // Still 0 after a run means that the command ended before it asked for a firmware window.
    int windowsMade = 0;
};

// The version 1.02.03 loses its dots and goes between the name and the extension: fw.hex becomes
// fw10203.hex. The window must be given the new name, as the old file is gone by then. /BR also
// selects the 1K boot block.
TEST_F(MakeHexTest, BridgeVersionRenamesTheFileBeforeTheCheck) {
    write(QStringLiteral("fw.hex"), ":00000001FF\n");
    write(QStringLiteral("versions.def"), "#define versionStr \"1.02.03\"\n");
    EXPECT_EQ(run({path(QStringLiteral("fw.hex")), QStringLiteral("/BR")}, window()), 0);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("fw.hex"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("fw10203.hex"))));
    EXPECT_EQ(record.hexFile, path(QStringLiteral("fw10203.hex")));
    EXPECT_TRUE(record.bootBlock1K);
    EXPECT_FALSE(record.bootBlock2K);
    EXPECT_EQ(record.calls, (QStringList{"prepare", "check", "encrypt"}));
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

// The switch may stand before the file name, and the quotes around the name are not part of it.
TEST_F(MakeHexTest, BootBlockSwitchesAndQuotedNames) {
    write(QStringLiteral("fw.hex"), ":00000001FF\n");
    EXPECT_EQ(
        run({QStringLiteral("/B2K"), QLatin1Char('"') + path(QStringLiteral("fw.hex")) + QLatin1Char('"')},
            window()),
        0);
    EXPECT_EQ(record.hexFile, path(QStringLiteral("fw.hex")));
    EXPECT_FALSE(record.bootBlock1K);
    EXPECT_TRUE(record.bootBlock2K);
}

// With only two version definitions in the file the command still succeeds, and the hex file goes
// to the window under its own name.
TEST_F(MakeHexTest, IncompleteDmxVersionKeepsTheName) {
    write(QStringLiteral("fw.hex"), ":00000001FF\n");
    write(QStringLiteral("canDMX.def"), "#define VERSIONMAJ 1\n#define VERSIONMIN 2\n");
    EXPECT_EQ(run({path(QStringLiteral("fw.hex")), QStringLiteral("/DMX")}, window()), 0);
    EXPECT_EQ(record.hexFile, path(QStringLiteral("fw.hex")));
}

// The row with 400 lines and 2 checksum errors breaks two rules at once and fixes their order:
// wrong checksums are reported ahead of too few lines.
TEST_F(MakeHexTest, ScramblesOnlyALoadedFileOfMoreThan800LinesAndSaysWhyNotOtherwise) {
    write(QStringLiteral("fw.hex"), ":00000001FF\n");
    const QString hex = path(QStringLiteral("fw.hex"));
    struct Case {
        QString status;
        int lines;
        int crcErrors;
        bool written;
        // Whether the window is asked to scramble. It is true in the last row as well, where the
        // request is made but the copy is not written.
        bool scrambled;
        int exitStatus;
        // Number of message boxes; among these outcomes only wrong checksums bring one up, the
        // others speak through standard error and the exit status.
        int messages;
        QString why;  // on standard error, empty when the copy was written
    };
    const Case cases[] = {
        {QStringLiteral("Data Loaded"), 801, 0, true, true, kMakeHexScrambled, 0, {}},
        {QStringLiteral("Data Loaded"), 800, 0, true, false, kMakeHexTooFewLines, 0,
         QStringLiteral("The hex file '%1' has 800 record lines, not more than 800; it was not scrambled.")
             .arg(hex)},
        {QStringLiteral("Data Loaded (Checksum OK)"), 5000, 0, true, false, kMakeHexTrailerMatches, 0,
         QStringLiteral(
             "The hex file '%1' already carries its matching checksum trailer; it was not scrambled.")
             .arg(hex)},
        {QStringLiteral("Data Loaded"), 801, 1, true, false, kMakeHexWrongChecksums, 1,
         QStringLiteral("The hex file '%1' has records with wrong checksums; it was not scrambled.")
             .arg(hex)},
        {QStringLiteral("Data Loaded"), 400, 2, true, false, kMakeHexWrongChecksums, 1,
         QStringLiteral("The hex file '%1' has records with wrong checksums; it was not scrambled.")
             .arg(hex)},
        {QStringLiteral("Checking Data"), 801, 0, true, false, kMakeHexFailed, 0,
         QStringLiteral("The hex file '%1' did not pass the check (Checking Data); it was not scrambled.")
             .arg(hex)},
        {QStringLiteral("Data Loaded"), 801, 0, false, true, kMakeHexFailed, 0,
         QStringLiteral("The scrambled copy of '%1' was not written.").arg(hex)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why.toStdString());
        // The record and the messages are shared by all rows; without the reset an encrypt call of
        // an earlier row would count for the later ones.
        record = {};
        env.messages.clear();
        testing::internal::CaptureStderr();
        const int status = run({hex}, window(c.status, c.lines, c.crcErrors, c.written));
        const QString stderrText = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_EQ(status, c.exitStatus);
        EXPECT_EQ(record.calls.contains(QStringLiteral("encrypt")), c.scrambled);
        EXPECT_EQ(env.messages.shown().size(), c.messages);
        EXPECT_EQ(stderrText, c.why.isEmpty() ? QString() : QStringLiteral("MKHEX: ") + c.why + u'\n');
    }
}

// The name a.hex has 5 characters, one short of the least accepted, so it does not count as a file
// name and no window is made.
TEST_F(MakeHexTest, NoFileNamedEndsAtOnce) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({QStringLiteral("/B2K"), QStringLiteral("a.hex")}, window()), kMakeHexFailed);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "MKHEX: No hex file named (a name of at least 6 characters); nothing was scrambled.\n");
    EXPECT_EQ(windowsMade, 0);
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

// The new name is already taken, so the command fails with both files left as they were and before
// a window is made.
TEST_F(MakeHexTest, NeverOverwritesAFileOfTheVersionedName) {
    write(QStringLiteral("fw.hex"), "new");
    write(QStringLiteral("fw10203.hex"), "kept");
    write(QStringLiteral("versions.def"), "#define versionStr \"1.02.03\"\n");
    EXPECT_NE(run({path(QStringLiteral("fw.hex")), QStringLiteral("/BR")}, window()), 0);
    QFile kept(path(QStringLiteral("fw10203.hex")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("fw.hex"))));
    EXPECT_EQ(windowsMade, 0);
    EXPECT_EQ(env.messages.texts(),
              QStringList{QStringLiteral("The file '%1' already exists; it is not overwritten.")
                              .arg(path(QStringLiteral("fw10203.hex")))});
}

TEST_F(MakeHexTest, MissingFilesAreReported) {
    write(QStringLiteral("fw.hex"), ":00000001FF\n");
    struct Case {
        QStringList words;
        QString message;
    };
    // A pipe exists under its name but holds no file contents, and opening one for reading can
    // block until a writer comes. It must be turned down by its kind, not by trying to read it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.hex"))).constData(), 0600), 0);
    const Case cases[] = {
        {{path(QStringLiteral("pipe.hex"))},
         QStringLiteral("The hex file '%1' is not a regular file.").arg(path(QStringLiteral("pipe.hex")))},
        {{path(QStringLiteral("gone.hex"))},
         QStringLiteral("The hex file '%1' cannot be found.").arg(path(QStringLiteral("gone.hex")))},
        {{path(QStringLiteral("fw.hex")), QStringLiteral("/BR")},
         QStringLiteral("The definitions file '%1' cannot be read.")
             .arg(path(QStringLiteral("versions.def")))},
        {{path(QStringLiteral("fw.hex")), QStringLiteral("/DMX")},
         QStringLiteral("The definitions file '%1' cannot be read.").arg(path(QStringLiteral("canDMX.def")))},
    };
    for (const Case& c : cases) {
        env.messages.clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(c.words, window()), kMakeHexFailed);
        EXPECT_EQ(QString::fromStdString(testing::internal::GetCapturedStderr()),
                  QStringLiteral("MKHEX: ") + c.message + u'\n');
        // Must be fatal, since first() on an empty list is not allowed.
        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_EQ(env.messages.shown().first().text, c.message);
        EXPECT_EQ(env.messages.shown().first().icon, MessageIcon::Critical);
    }
    EXPECT_EQ(windowsMade, 0);
    // The failed /BR and /DMX runs must not have renamed the hex file.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("fw.hex"))));
}

// An empty factory means there is no window to do the work: the command must fail and say so in a
// box instead of calling it.
TEST_F(MakeHexTest, WithoutAFirmwareWindowSaysSo) {
    write(QStringLiteral("fw.hex"), ":00000001FF\n");
    EXPECT_NE(run({path(QStringLiteral("fw.hex"))}, {}), 0);
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_TRUE(env.messages.shown().first().text.contains(QStringLiteral("not scrambled")));
}

}  // namespace
