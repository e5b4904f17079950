#pragma once
// The bridge's 64 timed events: the 16-byte record (flags, trigger, days, then the action field), its
// place in the stored hex image and its line in the events list.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestal::bridge_event {

constexpr int kEventCount = 64;
constexpr int kEventBytes = 16;
constexpr int kEventDigits = kEventBytes * 2;
constexpr int kImageDigits = kEventCount * kEventDigits;  // 2048
constexpr int kActionOffset = 5;

// Delete stores this: a record marked deleted, everything else zero.
inline const QString deletedEventPattern = QStringLiteral("0200000000000000");

enum class Trigger { Dawn = 0, Dusk = 1, Time = 2 };

// The trigger and day controls as the window holds them: box texts are read as numbers on encoding
// (bridge_box_number.h), once boxRefusal has passed them.
struct EventTiming {
    bool active = false;
    Trigger trigger = Trigger::Time;
    QString hour;
    QString minute;
    QString offset;
    bool before = false;
    int days = 0;  // bit 0 Sunday .. bit 6 Saturday
};

// An empty stored text, or the box's placeholder name, becomes 2048 zeros; a short one is padded with
// zeros on the right; a longer one is kept as it is.
QString padEventImage(const QString& image);

// The 16 bytes of a slot (1..64); digits past the end of the text read 0.
QByteArray eventRecord(const QString& image, int slot);
// The 32 digits of a slot, padded with zeros.
QString eventDigits(const QString& image, int slot);
// The image with one slot's 32 digits replaced (the image padded first).
QString withEventDigits(const QString& image, int slot, const QString& digits);

// The timing controls for a record.
EventTiming decodeTiming(QByteArrayView record);
// The record's 32 digits: timing bytes with the box rules (remainders, out-of-range values as 00) and
// the 11-byte action field.
QString encodeEvent(const EventTiming& timing, QByteArrayView action);
// The refusal of the first box the encoding reads ("Minute" or "Offset", then "Hour") that holds no
// number (nothing, letters, "12abc") or one too large to hold, whose remainder would be made of a
// saturated value; nothing when the event can be encoded.
std::optional<QString> boxRefusal(const EventTiming& timing);

// The line of one slot; names come from the project's room and channel names.
QString eventListLine(int slot, QByteArrayView record, const QString& roomName, const QString& channelName);
// The 64 lines of an image, with names from the project's lookup tables.
QStringList eventListLines(const QString& image);

// The trigger column (always 7 characters) and the days column (always 11).
QString triggerText(QByteArrayView record);
QString daysText(int dayMask);

}  // namespace kestal::bridge_event
