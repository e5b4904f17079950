/*
 * Turns the clock's text replies into box texts and flags, and box numbers back into setting
 * lines. The readers that split a reply give nothing when too few fields came, except the version
 * reader, which falls back to the unsplit text or the detected version. Location and zone boxes
 * are checked strictly, whereas a stored zone is read leniently and always lands on a list entry.
 * No state is kept here between calls, so they need no order.
 */
#include "clock_setup.h"

#include "common/number_text.h"
#include "maintenance/firmware_download.h"
#include "shell/version_reply.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestal {

namespace {

// Replies are split into at most this many fields, the last keeping the rest.
constexpr int kReplyFieldLimit = 10;
// A dawn or dusk field of this length is the clock's "0hh:0mm".
constexpr int kPaddedSunTimeLength = 7;

QString lastTwo(const QString& text) {
    return text.right(2);
}

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

qint32 within32Bits(double value) {
    // A NaN would pass through the clamp unchanged, and converting it to an integer is undefined
    // behaviour.
    if (std::isnan(value))
        return 0;
    return static_cast<qint32>(
        std::clamp<double>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

QString sunTime(QStringView field) {
    if (field.size() != kPaddedSunTimeLength)
        return field.toString();
    // Characters 1 to 3 include the colon, so "006:045" gives "06:" and then "45".
    return field.mid(1, 3).toString() + field.mid(5, 2).toString();
}

}  // namespace

QString dottedVersionText(qint32 version) {
    // 10503 splits into 1, 503 / 100 = 5 and 3, which gives "1.05.03".
    return QString::number(version / 10000) + u'.' + twoDigits(version % 10000 / 100) + u'.' +
           twoDigits(version % 100);
}

QString latestVersionLabel(qint32 latestVersion) {
    if (latestVersion <= kNoFirmwareRelease)
        return QString();
    return QStringLiteral("Latest version = ") + dottedVersionText(latestVersion);
}

QString clockVersionText(QStringView reply, qint32 detectedVersion) {
    const QStringView text = versionTextOf(reply);
    if (text.isEmpty())
        return dottedVersionText(detectedVersion);
    const QList<QStringView> parts = splitFields(text, u'.', 3);
    if (parts.size() != 3)
        return text.toString();
    return lastTwo(QStringLiteral("  ") + parts[0].toString()) + u'.' +
           lastTwo(QStringLiteral("00") + parts[1].toString()) + u'.' +
           lastTwo(QStringLiteral("00") + parts[2].toString());
}

std::optional<std::array<QString, 2>> clockTimeFields(QStringView reply) {
    const QList<QStringView> parts = splitFields(reply, u':', kReplyFieldLimit);
    if (parts.size() < 2)
        return std::nullopt;
    return std::array<QString, 2>{parts[0].toString(), parts[1].toString()};
}

std::optional<std::array<QString, 3>> clockDateFields(QStringView reply) {
    const QList<QStringView> parts = splitFields(reply, u'/', kReplyFieldLimit);
    if (parts.size() < 3)
        return std::nullopt;
    // The prefix expects a two-digit year: "24" becomes "2024".
    return std::array<QString, 3>{parts[0].toString(), parts[1].toString(),
                                  QStringLiteral("20") + parts[2].toString()};
}

QString leadingNumberText(QStringView reply) {
    return plainNumber(numericValue(reply));
}

DstBits clockDstBits(QStringView reply) {
    // Held within 32 bits first, so the rounding gets a finite, bounded value. A 2 then sets
    // automaticEu alone, and a 3 sets both flags.
    const qint64 n = roundHalfEven(static_cast<double>(within32Bits(numericValue(reply))));
    return {(n & 1) != 0, (n & 2) != 0};
}

std::optional<std::array<QString, 2>> dawnDuskTimes(QStringView reply) {
    const QList<QStringView> parts = splitFields(reply, u' ', kReplyFieldLimit);
    if (parts.size() < 5)
        return std::nullopt;
    return std::array<QString, 2>{sunTime(parts[3]), sunTime(parts[4])};
}

// One localNow feeds every field, so time and date agree even around midnight. The DST number uses
// the same bits that clockDstBits reads: both flags set give 2 + 1 = 3.
QStringList setTimeLines(const QDateTime& localNow, bool automaticEu, bool dstNow) {
    const QTime time = localNow.time();
    const QDate date = localNow.date();
    return {QStringLiteral("hr ") + twoDigits(time.hour()),
            QStringLiteral("min ") + twoDigits(time.minute()),
            QStringLiteral("sec ") + twoDigits(time.second()),
            QStringLiteral("day ") + twoDigits(date.day()),
            QStringLiteral("month ") + twoDigits(date.month()),
            QStringLiteral("year ") + twoDigits(date.year() % 100),
            QStringLiteral("DST=") + plainNumber(qint64{2 * int(automaticEu) + int(dstNow)})};
}

qint32 roundedDown(double value) {
    // The floor comes before the conversion, which alone would cut towards zero: -0.5 gives -1,
    // not 0.
    return within32Bits(std::floor(value));
}

std::optional<double> locationValue(QStringView text, const LocationBox& box) {
    const NumberReading reading = readNumberText(text);
    if (!reading.isNumber() || reading.value < box.low || reading.value > box.high)
        return std::nullopt;
    return reading.value;
}

QString locationRefusal(const LocationBox& box) {
    return numberRefusal(box.name, box.low, box.high);
}

QStringList locationLines(double latitude, double compensation) {
    return {QStringLiteral("LAT=") + plainNumber(qint64{roundedDown(latitude)}),
            QStringLiteral("adj=") + plainNumber(qint64{roundedDown(compensation)})};
}

double longitudeCompensation(double longitude, double timeZone) {
    // The distance from the zone's meridian (15 degrees an hour) in tenths of a degree, each worth
    // 0.4 minutes. Longitude 10 in zone 1 gives 100 - 150 = -50, then -20, so the result is 20.
    const double d = longitude * 10 - timeZone * 150;
    // Negated after rounding down; a zero stays an unsigned zero.
    return 0.0 - std::floor(d * 0.4);
}

double longitudeOfCompensation(double compensation, double timeZone) {
    // Undoes longitudeCompensation except for its rounding: 20 in zone 1 gives 15 - 5 = 10
    // degrees.
    return timeZone * 15 - compensation / 4;
}

QStringList timeZoneEntries() {
    QStringList entries;
    for (int entry = 0; entry < kTimeZoneEntries; ++entry) {
        const int zone = entry - kUtcEntry;
        entries << (zone == 0  ? QStringLiteral("UTC")
                    : zone < 0 ? QStringLiteral("UTC ") + QString::number(zone)
                               : QStringLiteral("UTC +") + QString::number(zone));
    }
    return entries;
}

int timeZoneEntryOf(QStringView zoneText) {
    const double k = numericValue(zoneText) + kUtcEntry;
    // Written as a negated range test so that a NaN also ends at the UTC entry.
    if (!(k >= 0 && k < kTimeZoneEntries))
        return kUtcEntry;
    const qint64 entry = roundHalfEven(k);
    // Rounding can still step past the list: zone 12.6 makes 24.6, which passes the first test but
    // rounds to 25.
    return entry < kTimeZoneEntries ? static_cast<int>(entry) : kUtcEntry;
}

std::optional<int> timeZoneOf(QStringView zoneText) {
    // The upper limit is 25 - 1 - 12 = 12. timeZoneRefusal names the same pair of limits, so the
    // two must change together.
    const std::optional<qint64> zone =
        wholeNumberTextIn(zoneText, -kUtcEntry, kTimeZoneEntries - 1 - kUtcEntry);
    return zone ? std::optional<int>(int(*zone)) : std::nullopt;
}

QString timeZoneRefusal() {
    return wholeNumberRefusal(QStringLiteral("Time Zone"), -kUtcEntry, kTimeZoneEntries - 1 - kUtcEntry);
}

QString timeZoneTextOf(int entry) {
    return plainNumber(qint64{entry - kUtcEntry});
}

}  // namespace kestal
