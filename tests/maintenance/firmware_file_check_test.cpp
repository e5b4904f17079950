/*
 * Feeds firmware text in the Intel HEX format to FirmwareLineReader and FirmwareFileCheck through
 * in-memory buffers and compares the lines, counters, end state and image that come back. Plain
 * input is built with hexRecord and plainProgram; scrambled input comes from the real scrambler,
 * so those cases also prove that the scrambler and the check agree. The last test works on a real
 * file, because FirmwareCheckVerdict ties a result to the identity of the file on disk.
 */
#include "firmware_file_check.h"

#include "firmware_line_reader.h"
#include "firmware_scrambler.h"
#include "hex_fixture.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

using namespace kestal;
using namespace kestal::test;

namespace {

// The text is ":00000001FF". It is built during static initialisation by a function of another
// source file, which works because hexRecord depends on no object that would have to be
// initialised first.
const QByteArray kEnd = hexRecord(1, 0, {});

struct Checked {
    FirmwareCheckResult result;
    // The image covers addresses up to 0x20000, so it is kept on the heap, and returning a Checked
    // moves a pointer instead of copying the bytes.
    std::unique_ptr<FirmwareImageBytes> image = std::make_unique<FirmwareImageBytes>();
};

Checked check(const QByteArray& text, const FirmwareFileCheck::Observer& observer = {}) {
    Checked checked;
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    checked.result = FirmwareFileCheck::run(buffer, *checked.image, observer);
    return checked;
}

QByteArray lines(const QList<QByteArray>& list) {
    return list.join("\r\n") + "\r\n";
}

// With the default boot block of 0 no record is left out for a low address, so the copy holds the
// same records as a small plain file that starts at address 0.
QByteArray scrambled(const QByteArray& plain, int bootBlock = 0) {
    QBuffer source;
    source.setData(plain);
    source.open(QIODevice::ReadOnly);
    QBuffer copy;
    copy.open(QIODevice::WriteOnly);
    const ScrambleResult result = scrambleFirmware(source, copy, bootBlock);
    // An EXPECT, since the ASSERT macros of GoogleTest can only be used in functions that return
    // void.
    EXPECT_EQ(result.end, ScrambleEnd::Written);
    return copy.data();
}

}  // namespace

TEST(FirmwareLineReader, EndsLinesAtCrLfCrOrLfAcrossChunks) {
    // A CR LF split between two reads of the file is one line end, not two.
    QByteArray text(FirmwareLineReader::kChunkBytes - 1, 'x');
    text += "\r\nsecond\rthird\nfourth\r\r\nlast";
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    FirmwareLineReader reader(buffer);
    QList<QByteArray> read;
    QByteArray line;
    while (reader.next(line))
        read.append(line);
    // The long line ends exactly with its chunk's last byte but one, so CR and LF fall into
    // different chunks. After "fourth" the first CR ends the line and the following CR LF ends an
    // empty one; "last" counts although no line end follows it.
    ASSERT_EQ(read.size(), 6);
    EXPECT_EQ(read[0].size(), FirmwareLineReader::kChunkBytes - 1);
    EXPECT_EQ(read.mid(1), (QList<QByteArray>{"second", "third", "fourth", "", "last"}));
    EXPECT_TRUE(reader.errorText().isEmpty());
}

TEST(FirmwareFileCheck, CountsEachKindOfLine) {
    struct Case {
        const char* name;
        QByteArray text;
        // The values stand in the order lines, validLines, crcErrors, programBytes, eepromBytes,
        // encrypted.
        FirmwareCounters expected;
    };
    const QByteArray sixteen(16, '\x11');
    // In the first case 14 lines give 12 valid ones, because the remark and the blank line are no
    // records. The 4 bytes under upper address 00F0 count as EEPROM, and the 14 bytes under 0030
    // count as neither kind. In the scrambled case the trailer is the third line but not a valid
    // one.
    const Case cases[] = {
        {"records of both program banks, EEPROM and others",
         lines({"; remark", "", hexRecord(0, 0x0000, sixteen), hexRecord(4, 0, QByteArray::fromHex("0001")),
                hexRecord(0, 0x0010, QByteArray(8, '\x22')), hexRecord(4, 0, QByteArray::fromHex("00F0")),
                hexRecord(0, 0x0000, QByteArray(4, '\x33')), hexRecord(4, 0, QByteArray::fromHex("0030")),
                hexRecord(0, 0x0000, QByteArray(14, '\x44')), hexRecord(4, 0, QByteArray::fromHex("0000")),
                hexRecord(2, 0, QByteArray::fromHex("1000")), hexRecord(0, 0x0020, QByteArray(2, '\x55')),
                kEnd, hexRecord(5, 0, sixteen.left(4))}),
         {14, 12, 0, 16 + 8 + 2, 4, false}},
        {"a wrong checksum is counted and the record still used",
         lines({hexRecordWithWrongChecksum(0, 0, sixteen), kEnd}),
         {2, 2, 1, 16, 0, false}},
        {"type 01 does not stop reading", lines({kEnd, hexRecord(0, 0, sixteen)}), {2, 2, 0, 16, 0, false}},
        {"a line-feed-only file reads line by line",
         hexRecord(0, 0, sixteen) + "\n" + hexRecord(0, 16, sixteen) + "\n" + kEnd + "\n",
         {3, 3, 0, 32, 0, false}},
        {"a carriage-return-only file too", hexRecord(0, 0, sixteen) + "\r" + kEnd, {2, 2, 0, 16, 0, false}},
        {"scrambled records", scrambled(lines({hexRecord(0, 0x200, sixteen), kEnd})), {3, 2, 0, 16, 0, true}},
        {"empty file", "", {0, 0, 0, 0, 0, false}},
    };
    for (const Case& c : cases) {
        const Checked checked = check(c.text);
        const FirmwareCounters& got = checked.result.counters;
        EXPECT_EQ(checked.result.end, FirmwareCheckEnd::Completed) << c.name;
        EXPECT_EQ(got.lines, c.expected.lines) << c.name;
        EXPECT_EQ(got.validLines, c.expected.validLines) << c.name;
        EXPECT_EQ(got.crcErrors, c.expected.crcErrors) << c.name;
        EXPECT_EQ(got.programBytes, c.expected.programBytes) << c.name;
        EXPECT_EQ(got.eepromBytes, c.expected.eepromBytes) << c.name;
        EXPECT_EQ(got.encrypted, c.expected.encrypted) << c.name;
    }
}

TEST(FirmwareFileCheck, VerdictNeedsASoundFileAndATrailerForScrambledRecords) {
    const QByteArray plain = lines({hexRecord(0, 0x400, QByteArray(16, '\x12')), kEnd});
    const QByteArray copy = scrambled(plain);
    QByteArray changedDigit = copy;
    // Index 0 is the '$' and the digits 1 and 2 are the first byte, so this alters the high digit
    // of the second byte. Picking '1' for '0' and '0' for anything else makes sure the digit
    // really differs, and with it the byte total that the trailer is compared with.
    changedDigit[3] = changedDigit[3] == '0' ? '1' : '0';
    // The cut falls right before the trailer, so the records and their line ends stay complete and
    // just the proof of the total is gone.
    const QByteArray cut = copy.left(copy.indexOf("#CS="));
    QByteArray wrongTrailer = copy;
    // The copy ends with CR LF, so the third character from the end is the last digit of the
    // trailer.
    wrongTrailer.replace(wrongTrailer.size() - 3, 1,
                         wrongTrailer[wrongTrailer.size() - 3] == '0' ? "1" : "0");

    struct Case {
        const char* name;
        QByteArray text;
        FirmwareCheckEnd end;
        bool checksumOk;
        bool passed;
    };
    // The damaged plain records have one defect each. ":030000000102FA" adds up correctly, 3 + 1 +
    // 2 + 0xFA = 256, but announces three data bytes and holds two. In ":02000000GG11ED" the
    // checksum would fit if GG were read as zero, so the digits themselves have to be checked.
    const Case cases[] = {
        // Only a trailer can make the total agree; a plain file needs none.
        {"plain file without trailer", plain, FirmwareCheckEnd::Completed, false, true},
        {"its scrambled copy", copy, FirmwareCheckEnd::Completed, true, true},
        {"no lines at all", "", FirmwareCheckEnd::Completed, true, true},
        {"a scrambled copy cut before its trailer", cut, FirmwareCheckEnd::Completed, false, false},
        {"a changed digit of a scrambled record", changedDigit, FirmwareCheckEnd::TrailerMismatch, false,
         false},
        {"a changed trailer", wrongTrailer, FirmwareCheckEnd::TrailerMismatch, false, false},
        {"records after the trailer", copy + kEnd + "\r\n", FirmwareCheckEnd::Completed, false, false},
        {"a wrong record checksum", lines({hexRecordWithWrongChecksum(0, 0, "ab"), kEnd}),
         FirmwareCheckEnd::Completed, false, false},
        {"a non-hex digit", lines({":02000000GG11ED", kEnd}), FirmwareCheckEnd::Completed, false, false},
        {"a length that does not match LL", lines({":030000000102FA", kEnd}), FirmwareCheckEnd::Completed,
         false, false},
        {"an odd number of digits", lines({":00000001FF0", kEnd}), FirmwareCheckEnd::Completed, false, false},
    };
    for (const Case& c : cases) {
        const Checked checked = check(c.text);
        EXPECT_EQ(checked.result.end, c.end) << c.name;
        // The two answers are independent: a plain file passes without an agreeing total, while a
        // scrambled one needs the total as well.
        EXPECT_EQ(checked.result.checksumOk(), c.checksumOk) << c.name;
        EXPECT_EQ(checked.result.passed(), c.passed) << c.name;
    }
}

TEST(FirmwareFileCheck, PlacesProgramBytesAtTheirAddresses) {
    // Records out of order, with a gap, above a base address: each byte lands at its address less the
    // lowest one, the gap stays erased.
    const QByteArray text = lines({hexRecord(0, 0x1010, "\x01\x02"), hexRecord(0, 0x1000, "\x0A\x0B\x0C"),
                                   hexRecord(0, 0x1020, "\x0F"), hexRecord(4, 0, QByteArray::fromHex("00F0")),
                                   hexRecord(0, 0x0000, "\x77"), kEnd});
    const Checked checked = check(text);
    EXPECT_EQ(checked.result.lowestProgramAddress, 0x1000);
    // The bytes reach from 0x1000 to 0x1020 inclusive, which is 0x21. The 0x77 under upper address
    // 00F0 is not program data and must neither lower the first address nor lengthen the image.
    EXPECT_EQ(checked.result.imageLength, 0x21);
    const FirmwareImageBytes& image = *checked.image;
    QByteArray expected(0x21, '\xFF');
    expected.replace(0x00, 3, "\x0A\x0B\x0C");
    expected.replace(0x10, 2, "\x01\x02");
    expected[0x20] = '\x0F';
    // Compares one byte more than the image length, to show that the byte after the last record is
    // still erased.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(image.data()), 0x22), expected + '\xFF');
}

TEST(FirmwareFileCheck, EveryCheckStartsFromAnErasedImage) {
    Checked first = check(plainProgram(64));
    ASSERT_EQ(first.result.imageLength, 1024);
    QBuffer second;
    second.setData(plainProgram(2));
    second.open(QIODevice::ReadOnly);
    // Runs into the image that the 1024-byte program has just filled, so leftovers of the first
    // check would show from index 32 on.
    const FirmwareCheckResult result = FirmwareFileCheck::run(second, *first.image);
    EXPECT_EQ(result.imageLength, 32);
    EXPECT_EQ((*first.image)[31], programByte(31));
    // programByte never yields 0xFF, so a byte left over from the first program cannot pass for an
    // erased one.
    for (size_t i = 32; i < first.image->size(); ++i)
        ASSERT_EQ((*first.image)[i], 0xFF) << i;
}

TEST(FirmwareFileCheck, ScrambledRecordsAreKeptDescrambled) {
    const QByteArray plain = plainProgram(40);
    const Checked checked = check(scrambled(plain));
    QList<QByteArray> plainLines = plain.trimmed().split('\n');
    // 40 data records and the end record make 41; the trailer is a line of the file but is not
    // kept as a record.
    ASSERT_EQ(checked.result.records.size(), plainLines.size());
    for (qsizetype i = 0; i < plainLines.size(); ++i) {
        EXPECT_TRUE(checked.result.records[i].scrambled);
        EXPECT_EQ(checked.result.records[i].plainLine(), plainLines[i].trimmed());
    }
}

TEST(FirmwareFileCheck, RefusesWhatTheImageOrTheLineCountCannotHold) {
    // The record covers 0x1FFF8 to 0x20007. It is just 16 bytes long, so it is the address that is
    // refused and not the length counted from the lowest address.
    QByteArray pastTheImage =
        lines({hexRecord(4, 0, QByteArray::fromHex("0001")), hexRecord(0, 0xFFF8, QByteArray(16, '\x01'))});
    const Checked tooFar = check(pastTheImage);
    EXPECT_EQ(tooFar.result.end, FirmwareCheckEnd::Failed);
    EXPECT_FALSE(tooFar.result.errorText.isEmpty());
    EXPECT_FALSE(tooFar.result.passed());

    // The last byte of the image is the one at 0x20000.
    const Checked lastByte =
        check(lines({hexRecord(4, 0, QByteArray::fromHex("0001")), hexRecord(0, 0xFFFF, "\x01\x02")}));
    EXPECT_EQ(lastByte.result.end, FirmwareCheckEnd::Completed);

    // Each line feed ends one empty line, so this is one line more than allowed. The counter stops
    // at the limit, and a file of exactly that many lines still completes below.
    const Checked tooLong = check(QByteArray(kMaxFirmwareFileLines + 1, '\n'));
    EXPECT_EQ(tooLong.result.end, FirmwareCheckEnd::Failed);
    EXPECT_EQ(tooLong.result.counters.lines, kMaxFirmwareFileLines);
    EXPECT_EQ(check(QByteArray(kMaxFirmwareFileLines, '\n')).result.end, FirmwareCheckEnd::Completed);
}

TEST(FirmwareFileCheck, ReportsCountsWhileReadingAndTrailersThatPass) {
    QList<int> reported;
    int trailersPassed = 0;
    FirmwareFileCheck::Observer observer;
    observer.counted = [&reported](const FirmwareCounters& counters) { reported.append(counters.lines); };
    observer.trailerPassed = [&trailersPassed] { ++trailersPassed; };
    const Checked checked = check(scrambled(plainProgram(600)), observer);
    EXPECT_EQ(checked.result.counters.lines, 602);
    // 600 data records, the end record and the trailer make 602 lines. Counts are reported after
    // each 256 lines, with no further report for the remaining 90.
    EXPECT_EQ(reported, (QList<int>{256, 512}));
    EXPECT_EQ(trailersPassed, 1);
}

TEST(FirmwareCheckVerdict, ApprovesOnlyTheUnchangedFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fw.hex"));
    ASSERT_TRUE(writeFile(path, plainProgram(4)));
    FirmwareCheckVerdict verdict{FirmwareFileIdentity::of(path), true, {}};
    EXPECT_TRUE(verdict.approves(path));
    EXPECT_EQ(verdict.approval(folder.filePath(QStringLiteral("other.hex"))), FirmwareApproval::NotChecked);
    EXPECT_EQ(FirmwareCheckVerdict().approval(path), FirmwareApproval::NotChecked);
    // The new text is one record longer, so the file differs in size as well as in content from
    // the one the verdict was made for.
    ASSERT_TRUE(writeFile(path, plainProgram(5)));
    EXPECT_EQ(verdict.approval(path), FirmwareApproval::Changed);
    // The identity is taken anew, so the file matches again and the failed result alone decides
    // the answer.
    verdict = {FirmwareFileIdentity::of(path), false, {}};
    EXPECT_EQ(verdict.approval(path), FirmwareApproval::Failed);
    verdict = {FirmwareFileIdentity::of(path), true, {}};
    QFile::remove(path);
    EXPECT_EQ(verdict.approval(path), FirmwareApproval::Changed) << "a file gone since its check";
}
