/*
 * Reads a hex file line by line, decodes and counts its records, and compares each trailer with
 * the running sum of all record bytes. Program data is only noted during reading and copied into
 * the image afterwards, because its offsets depend on the lowest address in the whole file.
 * passed() turns the collected findings into one verdict, and approval() later holds that verdict
 * against the file as it is on disk.
 */
#include "firmware_file_check.h"

#include "firmware_line_reader.h"

#include <QFileInfo>
#include <algorithm>

namespace kestal {

namespace {

// Upper addresses of the memory regions the reader knows.
constexpr int kProgramLowUpper = 0x0000;
// Under this upper address a record at 0x0010 belongs at 0x10010.
constexpr int kProgramHighUpper = 0x0001;
// Bytes of this region are counted but never placed in the image.
constexpr int kEepromUpper = 0x00F0;

// A data record of program memory, placed once the file's lowest program address is known.
struct ProgramChunk {
    int address;
    // An index into result.records rather than a pointer, so it stays valid while that list grows.
    qsizetype record;
};

// Finds the extent first, then copies. Two 16-byte records at 0x8000 and 0x8020 give lowest 0x8000
// and end 0x8030, so the image length is 48 and the 16 bytes between them keep their 0xFF fill.
// Where records overlap, the later one wins.
void placeProgram(const QList<ProgramChunk>& chunks, FirmwareCheckResult& result, FirmwareImageBytes& image) {
    int lowest = -1;
    int end = 0;
    for (const ProgramChunk& chunk : chunks) {
        const int length = result.records[chunk.record].length();
        // An empty record must not pull the start of the image down to an address that holds no
        // data.
        if (length == 0)
            continue;
        lowest = lowest < 0 ? chunk.address : std::min(lowest, chunk.address);
        end = std::max(end, chunk.address + length);
    }
    if (lowest < 0)
        return;
    for (const ProgramChunk& chunk : chunks) {
        const FirmwareRecord& record = result.records[chunk.record];
        for (int i = 0; i < record.length(); ++i)
            image[static_cast<size_t>(chunk.address - lowest + i)] = record.dataByte(i);
    }
    result.lowestProgramAddress = lowest;
    result.imageLength = end - lowest;
}

}  // namespace

bool FirmwareCheckResult::passed() const {
    if (end != FirmwareCheckEnd::Completed || counters.crcErrors > 0 || malformedRecord)
        return false;
    // Records after the last trailer break the match: with a trailer at 500 and 30 more in later
    // bytes, the total is 530 and the file fails.
    return trailerSeen ? checksumOk() : !counters.encrypted;
}

FirmwareCheckResult FirmwareFileCheck::run(QIODevice& file, FirmwareImageBytes& image,
                                           const Observer& observer) {
    FirmwareCheckResult result;
    result.end = FirmwareCheckEnd::Completed;
    FirmwareCounters& counters = result.counters;
    image.fill(0xFF);
    FirmwareKeystream keystream;
    keystream.restart();
    FirmwareLineReader reader(file);
    QList<ProgramChunk> program;
    int upperAddress = 0;
    // Only records the failure; the reading loop has to be left by the caller's own break.
    const auto fail = [&result](const QString& text) {
        result.end = FirmwareCheckEnd::Failed;
        result.errorText = text;
    };

    QByteArray line;
    while (reader.next(line)) {
        // Tested before counting, so a file of exactly 32767 lines is accepted and the counter
        // never goes beyond that.
        if (counters.lines == kMaxFirmwareFileLines) {
            fail(QStringLiteral("The file has more than %1 lines.").arg(kMaxFirmwareFileLines));
            break;
        }
        ++counters.lines;
        const FirmwareLineKind kind = firmwareLineKind(line);
        if (kind == FirmwareLineKind::PlainRecord || kind == FirmwareLineKind::ScrambledRecord) {
            ++counters.validLines;
            FirmwareRecord record = decodeRecordLine(line, keystream);
            record.line = counters.lines;
            counters.encrypted = counters.encrypted || record.scrambled;
            // The cast makes a byte of 0xFF add 255 even where char is signed.
            for (const char byte : record.bytes)
                result.byteTotal += static_cast<quint8>(byte);
            if (!record.checksumOk())
                ++counters.crcErrors;
            result.malformedRecord = result.malformedRecord || !record.wellFormed;
            const int length = record.length();
            bool pastImage = false;
            if (record.type() == kExtendedLinearAddressType) {
                // Stays in force for the data records that follow, until another record of this
                // type replaces it.
                upperAddress = record.upperAddress();
            } else if (record.type() == kDataRecordType) {
                if (upperAddress == kProgramLowUpper || upperAddress == kProgramHighUpper) {
                    counters.programBytes += length;
                    const int address = upperAddress << 16 | record.address();
                    // Tests the absolute address, before the lowest one is subtracted: 16 bytes at
                    // 0x1FFF8 would end at 131080, beyond 131073. This also keeps the later copy
                    // within the array.
                    pastImage = address + length > kFirmwareImageSize;
                    // The list's present size is the index this record gets from the append below,
                    // so this has to come first.
                    if (!pastImage)
                        program.append({address, result.records.size()});
                } else if (upperAddress == kEepromUpper) {
                    counters.eepromBytes += length;
                }
            }
            result.records.append(std::move(record));
            if (pastImage) {
                fail(QStringLiteral("The file holds more program bytes than the firmware image holds (%1).")
                         .arg(kFirmwareImageSize));
                break;
            }
        }
        if (counters.lines % kLinesPerReport == 0 && observer.counted)
            observer.counted(counters);
        if (kind == FirmwareLineKind::Trailer) {
            result.trailerSeen = true;
            result.lastTrailerValue = trailerValue(line);
            // The total is not reset after a match, so a later trailer must cover every record
            // from the start of the file.
            if (result.lastTrailerValue != result.byteTotal) {
                result.end = FirmwareCheckEnd::TrailerMismatch;
                break;
            }
            if (observer.trailerPassed)
                observer.trailerPassed();
        }
    }
    // A read error is reported only if nothing else ended the check, so an earlier cause is kept.
    if (result.end == FirmwareCheckEnd::Completed && !reader.errorText().isEmpty())
        fail(reader.errorText());
    placeProgram(program, result, image);
    return result;
}

// When the path is not a regular file, size stays -1 and the time stays null.
FirmwareFileIdentity FirmwareFileIdentity::of(const QString& path) {
    const QFileInfo info(path);
    FirmwareFileIdentity identity;
    identity.path = info.absoluteFilePath();
    if (info.isFile()) {
        identity.size = info.size();
        identity.modified = info.lastModified();
    }
    return identity;
}

// The order decides the answer: a file that failed its check stays Failed even if it has changed
// since.
FirmwareApproval FirmwareCheckVerdict::approval(const QString& path) const {
    const FirmwareFileIdentity now = FirmwareFileIdentity::of(path);
    if (path.isEmpty() || file.path.isEmpty() || now.path != file.path)
        return FirmwareApproval::NotChecked;
    if (!passed)
        return FirmwareApproval::Failed;
    // The size test is needed because two identities of a missing file are equal.
    return file.size >= 0 && now == file ? FirmwareApproval::Approved : FirmwareApproval::Changed;
}

}  // namespace kestal
