#pragma once
// A timed event of the time clock: one row of the project's table Events, and its 8-byte slot in the
// clock's memory (ClockEventRecord).
//   byte 0  bit 0 enabled, bit 1 set only in an empty slot, bit 2 dawn, bit 3 dusk (neither: time of day),
//           bit 4 macro event, bit 5 level event (neither: scene event)
//   byte 1  time of day: the minute; dawn or dusk: 64 + the offset's minutes, + 128 when before
//   byte 2  hour   byte 3  day mask (bit 0 Sunday)   byte 4  room
//   byte 5  channel in the high nibble, command in the low one (scene + 2, 0 for off)
//   byte 6  level × 2.55, its integer part   byte 7  macro number, + 128 to stop it
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace kestal {

enum class EventField {
    Enable,
    Room,
    Channel,
    Type,
    Scene,
    Level,
    Macro,
    Trigger,
    Hour,
    Minute,
    DOW,
    DDOffset
};
inline constexpr int kEventFieldCount = 12;

// The table's column of a field.
QString eventColumn(EventField field);

// Values of Trigger and Type.
inline constexpr int kTriggerDawn = 0;
inline constexpr int kTriggerDusk = 1;
inline constexpr int kTriggerTime = 2;
inline constexpr int kTypeScene = 0;
inline constexpr int kTypeLevel = 1;
inline constexpr int kTypeMacro = 2;
// Added to a macro number to stop the macro rather than start it.
inline constexpr int kMacroStop = 128;
// The day mask of an event on every day (bit 0 Sunday to bit 6 Saturday).
inline constexpr int kEveryDay = 127;

struct EventRow {
    qint64 rowId = -1;
    std::array<std::optional<qint64>, kEventFieldCount> values{};
    QString comment;

    // A field that holds no value reads as 0.
    qint64 value(EventField field) const { return values[static_cast<int>(field)].value_or(0); }
    const std::optional<qint64>& stored(EventField field) const { return values[static_cast<int>(field)]; }
    void set(EventField field, std::optional<qint64> value) { values[static_cast<int>(field)] = value; }
};

using ClockEventRecord = std::array<uint8_t, 8>;

// Whether a value lies in the range the clock can hold for that field (0 is always accepted).
bool isEventValueInRange(EventField field, qint64 value);
// The first field of the row whose value the clock cannot hold, if any.
std::optional<EventField> firstEventFieldOutOfRange(const EventRow& row);

// The slot of a row whose every field is in range. Without offset support (a clock older than 1.5.0)
// a dawn or dusk event with an offset gets byte 1 = 0.
ClockEventRecord encodeEvent(const EventRow& row, bool offsetsSupported = true);
// Whether the event uses the dawn or dusk offset that old clocks lack.
bool eventNeedsOffsetSupport(const EventRow& row);

// An empty slot: bit 1 of byte 0 set (all 0xFF when erased).
bool isEmptyEventSlot(const uint8_t* slot);

// A decoded slot: the fields it gives; a field without a value is left as the row had it.
struct DecodedEvent {
    std::array<std::optional<qint64>, kEventFieldCount> values{};
    std::optional<qint64> value(EventField field) const { return values[static_cast<int>(field)]; }
};
// Every field it gives lies in its range.
DecodedEvent decodeEvent(const uint8_t* slot);
// Writes the decoded fields into the row; the others stay.
void applyDecodedEvent(EventRow& row, const DecodedEvent& event);

}  // namespace kestal
