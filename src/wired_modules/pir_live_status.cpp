/*
 * Decodes the status bytes of a PIR sensor into a movement flag, one line of timer text and a
 * light level. A running exit delay takes precedence over the auto-off time in the text.
 */
#include "pir_live_status.h"

#include "common/number_text.h"

namespace kestal {

namespace {

constexpr int kMovementByte = 0;
constexpr int kAutoOffHigh = 1;
constexpr int kLightHigh = 3;
constexpr int kExitDelayByte = 5;
constexpr int kLightMaximum = 1023;

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

PirLiveStatus decodePirLiveStatus(const QByteArray& bytes) {
    // The cast to uint8_t keeps bytes from 128 up positive where char is signed; 0xC8 would
    // otherwise read as -56.
    const auto byte = [&bytes](int i) { return i < bytes.size() ? int(uint8_t(bytes[i])) : 0; };
    PirLiveStatus status;
    status.movement = byte(kMovementByte) == 1;
    const int exitDelay = byte(kExitDelayByte);
    // The high byte comes first: 0x0E and 0x10 make 3600, shown as "Auto Off: 01:00:00".
    const int autoOff = byte(kAutoOffHigh) << 8 | byte(kAutoOffHigh + 1);
    if (exitDelay != 0)
        status.timeOutText = QStringLiteral("Exit Delay: ") + twoDigits(exitDelay / 60 % 60) + u':' +
                             twoDigits(exitDelay % 60);
    else if (autoOff != 0)
        status.timeOutText = QStringLiteral("Auto Off: ") + twoDigits(autoOff / 3600) + u':' +
                             twoDigits(autoOff / 60 % 60) + u':' + twoDigits(autoOff % 60);
    else
        status.timeOutText = QStringLiteral("Auto Off: Inactive");
    // Ten bits: the upper eight in one byte, the lower two at the top of the next; shown doubled.
    const qint64 level = 2 * (byte(kLightHigh) * 4 + roundHalfEven(byte(kLightHigh + 1) / 64.0));
    // Bytes 100 and 128 give 2 * (400 + 2) = 804. An upper byte of 128 already gives at least
    // 1024, and lightLevel stays empty.
    if (level <= kLightMaximum)
        status.lightLevel = int(level);
    return status;
}

}  // namespace kestal
