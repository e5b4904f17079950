#include "bridge_service_records.h"

#include "common/number_text.h"
#include "link/block_transfer.h"

namespace kestal {

namespace {

const QString kCommandFailed = QStringLiteral("Command failed!");
constexpr qsizetype kKeywordLength = 11;  // "CLOCKADJUST"

}  // namespace

std::optional<ClockTrim> clockTrimOf(const QString& line) {
    if (line.size() == kKeywordLength)
        return std::nullopt;
    // The seconds are the whole argument: "5abc" is no 5 and "abc" no reset, either would write a trim
    // into the bridge that nobody typed. A number too large to hold is above 24 like any other.
    const NumberReading requested = readNumberText(QStringView(line).mid(kKeywordLength + 1));
    if (!requested.isNumber() || !(requested.value >= 0 && requested.value <= 24))
        return std::nullopt;
    ClockTrim trim;
    trim.seconds = static_cast<int>(roundHalfEven(requested.value));
    if (trim.seconds > 0) {
        trim.bytes[0] = 0x55;
        trim.bytes[1] = static_cast<uint8_t>(trim.seconds - 1);
    }
    return trim;
}

QString adjustBridgeClock(const QString& line) {
    const std::optional<ClockTrim> trim = clockTrimOf(line);
    if (!trim)
        return QStringLiteral("Usage: CLOCKADJUST <seconds per day(0..24)>");
    gBlockBuffer[0] = trim->bytes[0];
    gBlockBuffer[1] = trim->bytes[1];
    if (!putBlock(kClockTrimBlock, kClockTrimBank, 2))
        return kCommandFailed;
    if (trim->seconds == 0)
        return QStringLiteral("Clock reset to no adjustment");
    return QStringLiteral("Clock adjusted by -%1seconds/day").arg(trim->seconds);
}

QString eraseBridgeBackup() {
    gBlockBuffer[0] = 0;
    return putBlock(kBackupMarkerBlock, 0, 1) ? QStringLiteral("Backup Image erased!") : kCommandFailed;
}

}  // namespace kestal
