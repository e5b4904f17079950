#pragma once
// The time clock's own settings as the setup window exchanges them: the query replies read into box
// texts, the setting lines built from parsed numbers, the time zone list, and the longitude
// compensation worked out from the longitude and the time zone.
#include "common/number_text.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>

namespace kestal {

// The queries of a refresh, in the order they are sent.
inline const QString kClockVersionQuery = QStringLiteral("Ver");
inline const QString kClockTimeQuery = QStringLiteral("time");
inline const QString kClockDateQuery = QStringLiteral("cal");
inline const QString kClockLatitudeQuery = QStringLiteral("lat");
inline const QString kClockCompensationQuery = QStringLiteral("adj");
inline const QString kClockDstQuery = QStringLiteral("dst");
inline const QString kClockSunQuery = QStringLiteral("st 1");

// A version number as "1.05.03" (major, then minor and revision with two digits).
QString dottedVersionText(qint32 version);
// "Latest version = " and the version, or empty when it names no release (10000 or less).
QString latestVersionLabel(qint32 latestVersion);

// The version box's text from the reply to "Ver": the text after the first "V" followed by a digit,
// its three dotted parts padded ("V1.5.3" gives " 1.05.03"), or as it stands with fewer parts; the
// detected clock version's text when the reply names none.
QString clockVersionText(QStringView reply, qint32 detectedVersion);

// Hours and minutes of the reply to "time", none when it has no ":".
std::optional<std::array<QString, 2>> clockTimeFields(QStringView reply);
// The three date boxes from the reply to "cal" ("20" before the year), none with fewer than three fields.
std::optional<std::array<QString, 3>> clockDateFields(QStringView reply);
// The number the reply starts with as box text (latitude, compensation), "0" when there is none.
QString leadingNumberText(QStringView reply);

struct DstBits {
    bool dstNow = false;
    bool automaticEu = false;
};
// Bits 0 and 1 of the whole number the reply to "dst" starts with.
DstBits clockDstBits(QStringView reply);

// The dawn and dusk times of the reply to "st 1" (fields 3 and 4), a seven-character "006:045" shown
// as "06:45"; none with fewer than five fields.
std::optional<std::array<QString, 2>> dawnDuskTimes(QStringView reply);

// "hr ", "min ", "sec ", "day ", "month ", "year " with two digits each, then "DST=" and 0 to 3.
QStringList setTimeLines(const QDateTime& localNow, bool automaticEu, bool dstNow);
// "LAT=" and "adj=" with the numbers rounded down, each within 32 bits.
QStringList locationLines(double latitude, double compensation);
// A box's number rounded towards minus infinity and held within 32 bits.
qint32 roundedDown(double value);

// A location box as its message names it, and the numbers it takes: a latitude and a longitude in
// degrees, and the compensation, in minutes, of every longitude in every zone of the list.
struct LocationBox {
    QString name;
    double low;
    double high;
};
inline const LocationBox kLatitudeBox{QStringLiteral("Latitude"), -90, 90};
inline const LocationBox kLongitudeBox{QStringLiteral("Longitude"), -180, 180};
inline const LocationBox kCompensationBox{QStringLiteral("Longitude Compensation"), -1440, 1440};
// The number a location box holds: its whole text is one number within the box's range. Nothing for any
// other text, also one that only starts with a number ("0x20", " 12abc"), which never reaches the clock.
std::optional<double> locationValue(QStringView text, const LocationBox& box);
// "Latitude must be a number from -90 to 90."
QString locationRefusal(const LocationBox& box);

// The whole-minute compensation of a longitude (east positive) in a time zone (hours).
double longitudeCompensation(double longitude, double timeZone);
// The longitude that compensation stands for, in that time zone.
double longitudeOfCompensation(double compensation, double timeZone);

// The time zone list: "UTC -12" ... "UTC" ... "UTC +12"; entry k is zone k - 12.
inline constexpr int kTimeZoneEntries = 25;
inline constexpr int kUtcEntry = 12;
QStringList timeZoneEntries();
// The entry of a stored zone's text (halves to even); outside the list, the "UTC" entry.
int timeZoneEntryOf(QStringView zoneText);
// The zone a zone box holds: its whole text is a whole number of the list, -12 to 12; nothing otherwise.
std::optional<int> timeZoneOf(QStringView zoneText);
// "Time Zone must be a whole number from -12 to 12."
QString timeZoneRefusal();
// The zone box's text for a list entry.
QString timeZoneTextOf(int entry);

}  // namespace kestal
