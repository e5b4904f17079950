#pragma once
// The firmware file check: reads a plain or scrambled hex file, descrambles "$" records, checks every
// record and the checksum trailer, counts what it finds and builds the image of program memory. It
// also gives a verdict the upgrades rely on, since the counters alone let a damaged file through.
#include "firmware_record.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <functional>

class QIODevice;

namespace kestal {

// Program memory 0x00000 to 0x1FFFF, and one element more, as the upgrades expect.
inline constexpr int kFirmwareImageSize = 131073;
using FirmwareImageBytes = std::array<quint8, kFirmwareImageSize>;

// The line count is a 16-bit number.
inline constexpr int kMaxFirmwareFileLines = 32767;

struct FirmwareCounters {
    int lines = 0;            // every line read
    int validLines = 0;       // ":" and "$" lines
    int crcErrors = 0;        // records whose bytes do not add up to 0
    qint32 programBytes = 0;  // LL of data records under upper address 0 or 1
    int eepromBytes = 0;      // LL of data records under upper address 0xF0
    bool encrypted = false;   // a "$" record was read
};

enum class FirmwareCheckEnd {
    Completed,        // read to the end of the file
    TrailerMismatch,  // a trailer disagreed with the byte total
    Failed,           // the file could not be read, or does not fit the image or the line count
};

struct FirmwareCheckResult {
    FirmwareCheckEnd end = FirmwareCheckEnd::Failed;
    FirmwareCounters counters;
    QString errorText;      // Failed: what went wrong
    quint32 byteTotal = 0;  // the sum of every record byte read
    bool trailerSeen = false;
    quint32 lastTrailerValue = 0;  // 0 while no trailer was read
    bool malformedRecord = false;
    // Where the image starts in program memory, and how many bytes it holds.
    int lowestProgramAddress = 0;
    qint32 imageLength = 0;
    // Every record read, descrambled, in file order.
    QList<FirmwareRecord> records;

    // The byte total agrees with the last trailer (or is 0 in a file without one).
    bool checksumOk() const { return byteTotal == lastTrailerValue; }
    // Fit to be programmed: read to the end, every record sound, and a scrambled file certified by a
    // trailer that matches at its end. A plain file needs no trailer.
    bool passed() const;
};

class FirmwareFileCheck {
  public:
    // Counters are reported this often while reading, so a large file's counts grow on screen.
    static constexpr int kLinesPerReport = 256;

    struct Observer {
        std::function<void(const FirmwareCounters&)> counted;
        // A trailer agreed with the total read so far.
        std::function<void()> trailerPassed;
    };

    // Reads the file into `image`: filled with 0xFF first, each program byte at its address less the
    // file's lowest program address. On a trailer mismatch or a failure the image holds what was read.
    static FirmwareCheckResult run(QIODevice& file, FirmwareImageBytes& image, const Observer& observer = {});
};

// What identifies a file on disk, so a verdict is never applied to a file that changed since.
struct FirmwareFileIdentity {
    QString path;
    qint64 size = -1;
    QDateTime modified;

    static FirmwareFileIdentity of(const QString& path);
    bool operator==(const FirmwareFileIdentity&) const = default;
};

// Whether the last check lets a file be programmed.
enum class FirmwareApproval {
    Approved,    // the last check passed this very file, unchanged since
    NotChecked,  // the last check was of another file, or there was none
    Failed,      // the last check of this file did not pass
    Changed,     // the file changed after its check
};

// The verdict of the last check, kept for the upgrades.
struct FirmwareCheckVerdict {
    FirmwareFileIdentity file;
    bool passed = false;
    QList<FirmwareRecord> records;

    FirmwareApproval approval(const QString& path) const;
    bool approves(const QString& path) const { return approval(path) == FirmwareApproval::Approved; }
};

}  // namespace kestal
