/*
 * Writes a plain firmware file again as a scrambled copy. writeScrambledCopy() opens the source
 * and a staged file and passes both to scrambleFirmware(), which checks each plain record, asks
 * RecordFilter whether to keep it, scrambles it and ends with the trailer. The filter carries the
 * upper address and the erased run from record to record, so it must see the records in file
 * order. The staged file is placed only when the result is Written.
 */
#include "firmware_scrambler.h"

#include "common/staged_file.h"
#include "common/write_whole.h"

#include "firmware_line_reader.h"
#include "firmware_record.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace kestal {

namespace {

constexpr int kBootBlock2K = 0x800;
constexpr int kBootBlock1K = 0x400;
constexpr int kBootBlockSmall = 0x200;

bool isErased(const FirmwareRecord& record) {
    for (int i = 0; i < record.length(); ++i) {
        if (record.dataByte(i) != 0xFF)
            return false;
    }
    return true;
}

// Decides which records the copy keeps, in file order.
class RecordFilter {
  public:
    explicit RecordFilter(int bootBlock) : bootBlock_(bootBlock) {}

    // An upper address of 0 or less is remembered even though its record is left out, because the
    // data records after it are placed by it.
    bool keeps(const FirmwareRecord& record) {
        if (record.type() == kExtendedLinearAddressType) {
            // Read as a signed 16-bit number: 0x8000 and up are negative and left out with 0.
            upperAddress_ = static_cast<qint16>(record.upperAddress());
            return upperAddress_ > 0;
        }
        if (record.type() != kDataRecordType)
            return true;
        // Upper address 1 with address 0xFFF8 gives 0x1FFF8, the first address left out at the
        // top. A negative upper address gives a negative sum, which the boot block test drops.
        const qint64 address = qint64(upperAddress_) * 65536 + record.address();
        if (address < bootBlock_ || address >= kScrambleEndAddress)
            return false;
        // With 16-byte records, an erased one at 0x1010 is kept (0x1010 % 64 is 16), while one at
        // 0x1040 starts a run. The run then swallows erased records at any address until a record
        // with other data ends it.
        if (!isErased(record))
            skippingErasedRun_ = false;
        else if (address % kErasedRunAlignment == 0)
            skippingErasedRun_ = true;
        return !skippingErasedRun_;
    }

  private:
    int bootBlock_;
    int upperAddress_ = 0;
    bool skippingErasedRun_ = false;
};

bool writeLine(QIODevice& copy, const QByteArray& line) {
    return writeWhole(copy, line + "\r\n");
}

ScrambleResult failed(const QString& text) {
    ScrambleResult result;
    result.end = ScrambleEnd::Failed;
    result.errorText = text;
    return result;
}

}  // namespace

int bootBlockBytes(bool twoKTicked, bool oneKTicked) {
    if (twoKTicked)
        return kBootBlock2K;
    return oneKTicked ? kBootBlock1K : kBootBlockSmall;
}

// The last suffix counts: "fw.v2.hex" gives "fw.v2e.hex". A name that is all suffix, such as
// ".hex", gets the letter at its end: ".hexe".
QString scrambledCopyPath(const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QString suffix = info.suffix();
    QString copyName = name;
    if (suffix.isEmpty() || suffix.size() + 1 >= name.size())
        copyName += QLatin1Char('e');
    else
        copyName.insert(name.size() - suffix.size() - 1, QLatin1Char('e'));
    return path.left(path.size() - name.size()) + copyName;
}

ScrambleResult scrambleFirmware(QIODevice& source, QIODevice& copy, int bootBlock,
                                const KeepScrambling& keepGoing) {
    ScrambleResult result;
    FirmwareKeystream keystream;
    keystream.restart();
    FirmwareLineReader reader(source);
    RecordFilter filter(bootBlock);
    QByteArray line;
    int lineNumber = 0;
    for (;;) {
        if (keepGoing && !keepGoing()) {
            result.end = ScrambleEnd::Cancelled;
            return result;
        }
        if (!reader.next(line))
            break;
        ++lineNumber;
        // Other lines are copied with their text unchanged; they take no keystream and do not
        // count in the byte total.
        if (firmwareLineKind(line) != FirmwareLineKind::PlainRecord) {
            if (!writeLine(copy, line))
                return failed(QStringLiteral("write error: ") + copy.errorString());
            continue;
        }
        // Decoding a ":" line takes nothing from the keystream, so the stream advances for kept
        // records only. A reader that descrambles just the "$" lines of the copy therefore stays
        // in step.
        const FirmwareRecord record = decodeRecordLine(line, keystream);
        // Checked before the filter, so damage in a record that would be left out still refuses
        // the file.
        if (!record.wellFormed || !record.checksumOk()) {
            result.end = ScrambleEnd::Refused;
            result.badLine = lineNumber;
            result.errorText =
                QStringLiteral("Line %1 of the file is not a valid record.  No scrambled copy was written.")
                    .arg(lineNumber);
            return result;
        }
        if (!filter.keeps(record))
            continue;
        QByteArray scrambled;
        scrambled.reserve(1 + 2 * record.bytes.size());
        scrambled.append('$');
        for (const char byte : record.bytes) {
            const quint8 plain = static_cast<quint8>(byte);
            // The total is taken from the plain bytes, LL through CC, and wraps at 32 bits.
            result.byteTotal += plain;
            appendHexByte(scrambled, plain ^ keystream.next());
        }
        if (!writeLine(copy, scrambled))
            return failed(QStringLiteral("write error: ") + copy.errorString());
        ++result.keptRecords;
    }
    // next() returns false for a read error as well as for the end of the file; without this test
    // a source read in part would get a trailer.
    if (!reader.errorText().isEmpty())
        return failed(QStringLiteral("read error: ") + reader.errorText());
    QByteArray trailer(kTrailerPrefix);
    // Highest byte first, so a total of 0x1F2A0 is written as "#CS=0001F2A0", the eight digits
    // trailerValue() reads.
    for (int shift = 24; shift >= 0; shift -= 8)
        appendHexByte(trailer, static_cast<quint8>(result.byteTotal >> shift));
    if (!writeLine(copy, trailer))
        return failed(QStringLiteral("write error: ") + copy.errorString());
    result.end = ScrambleEnd::Written;
    return result;
}

ScrambleResult writeScrambledCopy(const QString& sourcePath, int bootBlock, const KeepScrambling& keepGoing) {
    const QString copyPath = scrambledCopyPath(sourcePath);
    const auto notWritten = [&copyPath](const QString& why) {
        // Both texts go in through one arg() call, so a "%2" inside the path is not taken for a
        // place marker.
        return failed(QStringLiteral("The scrambled copy %1 was not written (%2).").arg(copyPath, why));
    };
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return notWritten(QStringLiteral("cannot read %1: %2").arg(sourcePath, source.errorString()));
    StagedFile copy(copyPath);
    if (!copy.open())
        return notWritten(copy.errorString());
    const ScrambleResult result = scrambleFirmware(source, copy.device(), bootBlock, keepGoing);
    if (result.end != ScrambleEnd::Written) {
        copy.cancel();
        // A refusal keeps its own message and a cancelled run has none; only a failure is wrapped
        // with the copy's path.
        return result.end == ScrambleEnd::Failed ? notWritten(result.errorText) : result;
    }
    const FilePlacement placed = copy.place();
    if (!placed)
        return notWritten(placed.reason());
    ScrambleResult written = result;
    written.warning = placed.warning();
    return written;
}

}  // namespace kestal
