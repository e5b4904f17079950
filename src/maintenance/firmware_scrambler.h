#pragma once
// The scrambled-copy writer: turns a plain firmware file into the copy the devices' upgrades accept.
// Records outside the programmable area and runs of erased bytes are left out; every kept record is
// scrambled with the keystream, and a "#CS=" trailer certifies the byte total.
#include <QString>
#include <functional>

class QIODevice;

namespace kestal {

// Records from this address on are never written: the top of program memory belongs to the boot loader.
inline constexpr int kScrambleEndAddress = 0x1FFF8;
// A run of erased records is left out when it starts on such a boundary.
inline constexpr int kErasedRunAlignment = 64;

// The boot block left out at the bottom: 0x800 bytes with the 2K box, else 0x400 with the 1K box, else
// 0x200.
int bootBlockBytes(bool twoKTicked, bool oneKTicked);

// "e" before the file's suffix ("plate.hex" gives "platee.hex"), or after a name without one; the
// folder is never touched.
QString scrambledCopyPath(const QString& path);

enum class ScrambleEnd {
    Written,
    Cancelled,  // stopped by the caller
    Refused,    // a record of the source is damaged: a copy would certify it
    Failed,     // a file could not be read or written
};

struct ScrambleResult {
    ScrambleEnd end = ScrambleEnd::Failed;
    QString errorText;  // Refused and Failed: why
    QString warning;    // Written, but its folder's sync refused: the words that say so
    int badLine = 0;    // Refused: the line of the damaged record
    int keptRecords = 0;
    quint32 byteTotal = 0;  // the total the trailer carries
};

using KeepScrambling = std::function<bool()>;

// Writes the scrambled copy of `source` to `copy`, lines ended by CR LF. `keepGoing` is asked before
// each line; false stops the writer (Cancelled). What was written by then must be discarded.
ScrambleResult scrambleFirmware(QIODevice& source, QIODevice& copy, int bootBlock,
                                const KeepScrambling& keepGoing = {});

// Writes the copy beside the file (scrambledCopyPath) through a temporary file renamed into place: a
// refused, cancelled or failed run leaves any earlier copy as it was.
ScrambleResult writeScrambledCopy(const QString& sourcePath, int bootBlock,
                                  const KeepScrambling& keepGoing = {});

}  // namespace kestal
