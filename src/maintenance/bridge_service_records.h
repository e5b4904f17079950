#pragma once
// The two service records the console writes into the bridge's device memory: the clock trim
// ("CLOCKADJUST <seconds per day>") and the erased backup-image marker ("ERASEBACKUP").
#include <QString>
#include <cstdint>
#include <optional>

namespace kestal {

// Where the records go.
inline constexpr int kClockTrimBlock = 0;
inline constexpr int kClockTrimBank = 3;
inline constexpr int kBackupMarkerBlock = 30720;

// The two bytes of a clock trim: 0x55 and seconds − 1 for 1 to 24 seconds a day slower, FF FF for
// none.
struct ClockTrim {
    int seconds = 0;  // whole seconds a day; 0 resets the trim
    uint8_t bytes[2] = {0xFF, 0xFF};
};

// The trim a console line asks for: the number that is the whole text from its 13th character on (after
// "CLOCKADJUST" and one separator; blanks around it allowed, a fraction rounded with halves to even).
// Empty (the usage applies) when the line is only the keyword, when that text is no number or only
// starts with one ("", "abc", "5abc"), or when the number is outside 0 to 24. A number that rounds to 0
// resets the trim.
std::optional<ClockTrim> clockTrimOf(const QString& line);

// Runs the console's CLOCKADJUST line and gives its reply; the usage sends nothing.
QString adjustBridgeClock(const QString& line);
// Writes one zero byte to the backup-image marker block and gives the reply.
QString eraseBridgeBackup();

}  // namespace kestal
