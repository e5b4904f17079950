/*
 * Translates a timed event between a table row, with one optional number per field, and the eight
 * bytes the clock stores. On the way out, firstEventFieldOutOfRange has to pass the row before
 * encodeEvent, which checks no ranges itself. On the way in, isEmptyEventSlot has to rule out an
 * empty slot before decodeEvent. A decoded event can lack a field, and applyDecodedEvent then
 * leaves the row's own value in place.
 */
#include "clock_event_record.h"

#include "common/number_text.h"

#include <cstdlib>

namespace kestal {

namespace {

constexpr int kMaxOffset = 59;
constexpr int kOffsetMark = 64;
constexpr int kOffsetBefore = 128;
constexpr int kMinuteBits = 63;
constexpr int kSceneCommandBase = 2;
// encodeEvent cuts the product to an integer and decodeEvent divides and rounds, which brings the
// level back: 50 gives 127.5, stored as 127, and 127 / 2.55 is about 49.8, so 50 again.
constexpr double kLevelToByte = 2.55;

constexpr uint8_t kEnabledBit = 1;
constexpr uint8_t kEmptyBit = 2;
constexpr uint8_t kDawnBit = 4;
constexpr uint8_t kDuskBit = 8;
constexpr uint8_t kMacroBit = 16;
constexpr uint8_t kLevelBit = 32;

bool isMacroNumber(qint64 value) {
    return (value >= 1 && value <= 64) || (value >= kMacroStop + 1 && value <= kMacroStop + 64);
}

}  // namespace

QString eventColumn(EventField field) {
    // The names stand in the order of EventField, whose value is the index. A field added or moved
    // there has to move here too, and kEventFieldCount has to match.
    static const char* const names[kEventFieldCount] = {"Enable", "Room",   "Channel", "Type",
                                                        "Scene",  "Level",  "Macro",   "Trigger",
                                                        "Hour",   "Minute", "DOW",     "DDOffset"};
    return QString::fromLatin1(names[static_cast<int>(field)]);
}

bool isEventValueInRange(EventField field, qint64 value) {
    const auto within = [value](qint64 low, qint64 high) { return value >= low && value <= high; };
    switch (field) {
        case EventField::Enable:
            return within(0, 1);
        case EventField::Room:
            return within(0, 255);
        case EventField::Channel:
            return within(0, 15);
        case EventField::Type:
        case EventField::Trigger:
            return within(0, 2);
        case EventField::Scene:
            return within(0, 4);
        case EventField::Level:
            return within(0, 100);
        case EventField::Macro:
            return value == 0 || isMacroNumber(value);
        case EventField::Hour:
            return within(0, 23);
        case EventField::Minute:
            return within(0, 59);
        case EventField::DOW:
            return within(0, 127);
        case EventField::DDOffset:
            return within(-kMaxOffset, kMaxOffset);
    }
    return false;
}

std::optional<EventField> firstEventFieldOutOfRange(const EventRow& row) {
    for (int i = 0; i < kEventFieldCount; ++i) {
        const auto field = static_cast<EventField>(i);
        // A field without a value reads as 0, which lies in every range, so an empty row passes.
        if (!isEventValueInRange(field, row.value(field)))
            return field;
    }
    return std::nullopt;
}

bool eventNeedsOffsetSupport(const EventRow& row) {
    const qint64 trigger = row.value(EventField::Trigger);
    return (trigger == kTriggerDawn || trigger == kTriggerDusk) && row.value(EventField::DDOffset) != 0;
}

ClockEventRecord encodeEvent(const EventRow& row, bool offsetsSupported) {
    // Keeps the low eight bits without complaint: room 256 would become 0, which means all rooms.
    // This is why the ranges have to be checked beforehand.
    const auto byte = [](qint64 value) { return static_cast<uint8_t>(value & 0xFF); };
    const qint64 trigger = row.value(EventField::Trigger);
    const qint64 type = row.value(EventField::Type);
    ClockEventRecord slot{};

    // The flags are added up, so Enable has to be 0 or 1: a 2 would set the bit that marks an
    // empty slot.
    qint64 flags = row.value(EventField::Enable);
    if (trigger == kTriggerDawn)
        flags += kDawnBit;
    else if (trigger == kTriggerDusk)
        flags += kDuskBit;
    if (type == kTypeLevel)
        flags += kLevelBit;
    else if (type == kTypeMacro)
        flags += kMacroBit;
    slot[0] = byte(flags);

    if (trigger == kTriggerDawn || trigger == kTriggerDusk) {
        // 15 minutes before dawn gives 15 + 64 + 128 = 207, and 20 minutes after gives 84. No
        // offset gives 64, even for a clock without offset support.
        const qint64 offset = row.value(EventField::DDOffset);
        if (offset != 0 && !offsetsSupported)
            slot[1] = 0;
        else
            slot[1] = byte(std::abs(offset) + kOffsetMark + (offset < 0 ? kOffsetBefore : 0));
    } else {
        slot[1] = byte(row.value(EventField::Minute));
    }
    slot[2] = byte(row.value(EventField::Hour));
    slot[3] = byte(row.value(EventField::DOW));
    slot[4] = byte(row.value(EventField::Room));
    const qint64 scene = row.value(EventField::Scene);
    // Channel 3 with scene 2 gives 48 + 4 = 52; scene 0, lights off, leaves the low half at 0.
    slot[5] = byte(row.value(EventField::Channel) * 16 + (scene > 0 ? scene + kSceneCommandBase : 0));
    // The integer part in double precision: 100 % gives 254.
    slot[6] = byte(static_cast<qint64>(static_cast<double>(row.value(EventField::Level)) * kLevelToByte));
    slot[7] = byte(row.value(EventField::Macro));
    return slot;
}

bool isEmptyEventSlot(const uint8_t* slot) {
    return (slot[0] & kEmptyBit) != 0;
}

DecodedEvent decodeEvent(const uint8_t* slot) {
    DecodedEvent event;
    const auto set = [&event](EventField field, qint64 value) {
        event.values[static_cast<int>(field)] = value;
    };
    const uint8_t flags = slot[0];
    set(EventField::Enable, (flags & kEnabledBit) ? 1 : 0);
    const int trigger = (flags & kDawnBit) ? kTriggerDawn : (flags & kDuskBit) ? kTriggerDusk : kTriggerTime;
    set(EventField::Trigger, trigger);
    set(EventField::Type, (flags & kMacroBit) ? kTypeMacro : (flags & kLevelBit) ? kTypeLevel : kTypeScene);

    const int minuteBits = slot[1] & kMinuteBits;
    qint64 minute = 0;
    qint64 offset = 0;
    // In a dawn or dusk slot the minute stays 0 and the offset counts if bit 6 is set: 207 gives
    // 15 from its low six bits, made negative by bit 7.
    if (trigger == kTriggerTime && minuteBits <= 59) {
        minute = minuteBits;
    } else if (slot[1] & kOffsetMark) {
        // 60 to 63 minutes cannot be entered; such a slot keeps the largest offset there is.
        offset = qMin(minuteBits, kMaxOffset);
        if (slot[1] & kOffsetBefore)
            offset = -offset;
    }
    set(EventField::Minute, minute);
    set(EventField::DDOffset, offset);
    // An hour above 23, or a day mask above 127, gets no value here, so it cannot push a row out
    // of range.
    if (slot[2] <= 23)
        set(EventField::Hour, slot[2]);
    if (slot[3] <= 127)
        set(EventField::DOW, slot[3]);
    set(EventField::Room, slot[4]);
    set(EventField::Channel, slot[5] >> 4);
    const int command = slot[5] & 15;
    set(EventField::Scene, command >= 3 && command <= 6 ? command - kSceneCommandBase : 0);
    set(EventField::Level, roundHalfEven(slot[6] / kLevelToByte));
    // A number that is no macro (0 in a scene or level event) leaves the field as it was.
    if (isMacroNumber(slot[7]))
        set(EventField::Macro, slot[7]);
    return event;
}

void applyDecodedEvent(EventRow& row, const DecodedEvent& event) {
    for (int i = 0; i < kEventFieldCount; ++i) {
        // Tests whether a value is present, not whether it differs from 0: a decoded 0 does
        // overwrite the row.
        if (event.values[i])
            row.values[i] = event.values[i];
    }
}

}  // namespace kestal
