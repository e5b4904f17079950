/*
 * Tests the scrambler with files in a temporary folder through writeScrambledCopy and in memory
 * through scrambleFirmware. The output is read back in two ways: readScrambledCopy of the fixture
 * undoes the scrambling with its own code, and FirmwareFileCheck reads the copy as a firmware
 * file. The copy of fw.hex is fwe.hex in the same folder, so the tests for refused and failed runs
 * put an earlier fwe.hex there, or none, and check that nothing has changed.
 */
#include "firmware_scrambler.h"

#include "firmware_file_check.h"
#include "hex_fixture.h"
#include "support/refused_writes.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

using namespace kestal;
using namespace kestal::test;

namespace {

class FirmwareScramblerTest : public ::testing::Test {
  protected:
    QString path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
};

FirmwareCheckResult checkText(const QByteArray& text, FirmwareImageBytes& image) {
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    // The caller owns the image, so its bytes can still be compared after the buffer is gone.
    return FirmwareFileCheck::run(buffer, image);
}

}  // namespace

TEST(ScrambledCopyPath, PutsTheLetterBeforeTheSuffix) {
    // The last dot of the file name counts, not one in a folder name such as "/fw.d". A name whose
    // single dot comes first has no suffix to step over, so ".hex" becomes ".hexe".
    const std::pair<QString, QString> cases[] = {
        {"/fw/plate.hex", "/fw/platee.hex"},
        {"/fw/plate.HEX", "/fw/platee.HEX"},
        {"/fw/plate.v2.hex", "/fw/plate.v2e.hex"},
        {"/fw.d/plate", "/fw.d/platee"},
        {"/fw/a.b", "/fw/ae.b"},
        {"plate.hex", "platee.hex"},
        {"/fw/.hex", "/fw/.hexe"},
    };
    for (const auto& [path, copy] : cases)
        EXPECT_EQ(scrambledCopyPath(path), copy) << path.toStdString();
}

TEST(BootBlockBytes, TwoKWinsOverOneK) {
    EXPECT_EQ(bootBlockBytes(true, true), 0x800);
    EXPECT_EQ(bootBlockBytes(true, false), 0x800);
    EXPECT_EQ(bootBlockBytes(false, true), 0x400);
    // Without either flag the boot block is still 512 bytes, not zero.
    EXPECT_EQ(bootBlockBytes(false, false), 0x200);
}

TEST_F(FirmwareScramblerTest, KeepsExactlyTheProgrammableRecordsForEachBootBlock) {
    const HexFixture fixture = largeProgramFixture();
    ASSERT_TRUE(writeFile(path(QStringLiteral("fw.hex")), fixture.text()));
    // From the second pass on, fwe.hex already exists and has to be replaced by the copy for the
    // new boot block.
    for (const int bootBlock : {0x200, 0x400, 0x800}) {
        const ScrambleResult result = writeScrambledCopy(path(QStringLiteral("fw.hex")), bootBlock);
        ASSERT_EQ(result.end, ScrambleEnd::Written) << result.errorText.toStdString();
        const QByteArray text = readFile(path(QStringLiteral("fwe.hex")));
        EXPECT_FALSE(text.contains(":")) << "no plain record is left";
        EXPECT_TRUE(text.endsWith("\r\n"));
        // Equal counts mean that no line feed stands without its carriage return.
        EXPECT_EQ(text.count('\n'), text.count("\r\n"));
        const ScrambledCopy copy = readScrambledCopy(text);
        EXPECT_EQ(copy.lines, fixture.keptLines(bootBlock)) << bootBlock;
        EXPECT_TRUE(copy.trailerFound && copy.trailerLast);
        // The trailer holds the sum of the record bytes before scrambling, which readScrambledCopy
        // adds up on its own from the descrambled bytes.
        EXPECT_EQ(copy.trailer, copy.byteTotal);
        EXPECT_EQ(result.byteTotal, copy.byteTotal);
        EXPECT_EQ(result.keptRecords, fixture.keptLines(bootBlock).size() - 1) << "all but the remark";
    }
}

TEST_F(FirmwareScramblerTest, TheCopysImageIsThePlainImageFromTheBootBlockUp) {
    const HexFixture fixture = largeProgramFixture();
    const auto plainImage = std::make_unique<FirmwareImageBytes>();
    const FirmwareCheckResult plain = checkText(fixture.text(), *plainImage);
    ASSERT_TRUE(plain.passed());
    ASSERT_EQ(plain.lowestProgramAddress, 0);

    QBuffer source;
    source.setData(fixture.text());
    source.open(QIODevice::ReadOnly);
    QBuffer copy;
    copy.open(QIODevice::WriteOnly);
    constexpr int kBootBlock = 0x400;
    ASSERT_EQ(scrambleFirmware(source, copy, kBootBlock).end, ScrambleEnd::Written);
    const auto copyImage = std::make_unique<FirmwareImageBytes>();
    const FirmwareCheckResult scrambled = checkText(copy.data(), *copyImage);
    EXPECT_TRUE(scrambled.passed());
    EXPECT_TRUE(scrambled.checksumOk());
    EXPECT_TRUE(scrambled.counters.encrypted);
    EXPECT_EQ(scrambled.lowestProgramAddress, kBootBlock);
    // The last record kept ends right below kScrambleEndAddress, so the image fills the whole span
    // above the boot block.
    EXPECT_EQ(scrambled.imageLength, kScrambleEndAddress - kBootBlock);
    // An image begins at the lowest program address of its file, so byte 0 of the copy's image is
    // byte 0x400 of the plain one. The erased run that the copy leaves out compares equal too,
    // because gaps in an image read as 0xFF.
    for (int i = 0; i < scrambled.imageLength; ++i)
        ASSERT_EQ((*copyImage)[i], (*plainImage)[kBootBlock + i]) << "image byte " << i;
}

TEST_F(FirmwareScramblerTest, RefusesADamagedSourceAndKeepsTheEarlierCopy) {
    const QString copyPath = path(QStringLiteral("fwe.hex"));
    ASSERT_TRUE(writeFile(copyPath, "earlier copy"));
    const QByteArray good = hexRecord(0, 0x400, QByteArray(16, '\x01'));
    const std::pair<QByteArray, int> sources[] = {
        {good + "\r\n" + hexRecordWithWrongChecksum(0, 0x410, "\x02") + "\r\n", 2},
        {"; remark\r\n" + good + "\r\n:02041000GG11E7\r\n", 3},
        {good + "\r\n:030000000102FA\r\n", 2},
        // A damaged record is refused even where the copy would leave it out.
        {hexRecordWithWrongChecksum(0, 0x000, "\x02") + "\r\n" + good + "\r\n", 1},
    };
    for (const auto& [text, badLine] : sources) {
        ASSERT_TRUE(writeFile(path(QStringLiteral("fw.hex")), text));
        const ScrambleResult result = writeScrambledCopy(path(QStringLiteral("fw.hex")), 0x200);
        EXPECT_EQ(result.end, ScrambleEnd::Refused);
        EXPECT_EQ(result.badLine, badLine);
        EXPECT_EQ(readFile(copyPath), "earlier copy");
    }
}

// A copy the disk refuses says which file and why, and leaves the earlier copy whole and no part of the
// new one.
TEST_F(FirmwareScramblerTest, ACopyTheDiskRefusesSaysWhyAndKeepsTheEarlierCopy) {
    const QString copyPath = path(QStringLiteral("fwe.hex"));
    ASSERT_TRUE(writeFile(copyPath, "earlier copy"));
    ASSERT_TRUE(writeFile(path(QStringLiteral("fw.hex")), plainProgram(100)));
    // Hidden files are listed as well, so that a temporary file left behind under a dotted name
    // would be noticed.
    const QStringList before = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    ScrambleResult result;
    {
        // From 0x200 up 68 of the 100 records remain, 45 bytes per line or 3060 bytes in all, well
        // over the limit of 1024. The limit's lifetime ends with the block, before the results are
        // read.
        const FileSizeLimit limit(1024);
        result = writeScrambledCopy(path(QStringLiteral("fw.hex")), 0x200);
    }
    EXPECT_EQ(result.end, ScrambleEnd::Failed);
    EXPECT_EQ(
        result.errorText,
        QStringLiteral("The scrambled copy %1 was not written (write error: File too large).").arg(copyPath));
    EXPECT_EQ(readFile(copyPath), "earlier copy");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), before);
}

TEST_F(FirmwareScramblerTest, ACancelledOrFailedRunWritesNothing) {
    ASSERT_TRUE(writeFile(path(QStringLiteral("fw.hex")), plainProgram(100)));
    int lines = 0;
    const ScrambleResult cancelled =
        writeScrambledCopy(path(QStringLiteral("fw.hex")), 0x200, [&lines] { return ++lines < 50; });
    EXPECT_EQ(cancelled.end, ScrambleEnd::Cancelled);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("fwe.hex"))));

    const ScrambleResult missing = writeScrambledCopy(path(QStringLiteral("gone.hex")), 0x200);
    EXPECT_EQ(missing.end, ScrambleEnd::Failed);
    EXPECT_TRUE(missing.errorText.contains(path(QStringLiteral("gone.hex"))));
    // "gonee.hex" is the name the copy of gone.hex would have had.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("gonee.hex"))));
}
