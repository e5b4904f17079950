#pragma once
// An input map of the time clock: what the clock does when it hears a radio command or sees an edge on
// its auxiliary input. The clock keeps 8 bytes per map (InputMapRecord), the project 16 hex digits
// (table TZ4Map, MapData), the editor the values of its controls (InputMapFields).
//   byte 0  bit 0 enabled, bit 2 action Command, bit 3 Else, bit 4 action Special (neither: Macro),
//           bit 5 source Aux. Input (clear: Kvcom)
//   byte 1  Kvcom: room; Aux. Input: 128 on the rising edge      byte 2  Kvcom: channel × 16 + button
//           code; Aux. Input: 128 on the falling edge
//   byte 3  minutes, + 64 "Later Than", + 128 condition Time     byte 4  hours, + 64 Night, + 128 Day
//   byte 5  active days (bit 0 Sunday)
//   bytes 6, 7  Command: room, channel × 16 + button code; Macro: operation × 64 + macro index for the
//           first and the else macro; Special: kind code and its parameter
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace kestal {

using InputMapRecord = std::array<uint8_t, 8>;

inline constexpr int kInputMapDigits = 16;
// The never-written form of a map in the clock, and the disabled map the project keeps instead.
inline const QString kErasedMapText = QStringLiteral("FFFFFFFFFFFFFFFF");
inline const QString kDisabledMapText = QStringLiteral("2C808080007F08F0");

enum class MapSource { Kvcom, AuxInput };
enum class MapCondition { DayOfWeekOnly, Day, Night, Time };
enum class MapAction { Command, Macro, Special };

// Entries of the special kind list; kNoSpecialKind when none is chosen.
inline constexpr int kHolidayMode = 0;
inline constexpr int kBeep = 1;
inline constexpr int kEventControl = 2;
inline constexpr int kMacroControl = 3;
inline constexpr int kNoSpecialKind = -1;

// The editor's values. Numbers typed into boxes stay texts; lists are entry indexes (-1: none).
struct InputMapFields {
    bool enabled = false;
    MapSource source = MapSource::Kvcom;
    QString sourceRoom;
    int sourceChannel = 0;  // "ALL", then channels 1 to 15
    int sourceButton = 0;   // mapButtonEntries()
    int triggerEdge = 0;    // triggerEdgeEntries()
    MapCondition condition = MapCondition::DayOfWeekOnly;
    QString hours = QStringLiteral("00");
    QString minutes = QStringLiteral("00");
    bool laterThan = false;
    QString dayMask;
    bool elseTicked = false;
    MapAction action = MapAction::Macro;
    QString actionRoom;
    int actionChannel = 0;
    int actionButton = 0;
    int firstMacro = 0;  // macros 1 to 64
    int firstOperation = 1;
    int elseMacro = 0;
    int elseOperation = 0;
    int specialKind = kHolidayMode;
    int specialOption = 0;   // specialListsFor(kind).options
    int specialTarget = -1;  // specialListsFor(kind).targets

    bool operator==(const InputMapFields&) const = default;
};

// The entries of the editor's lists.
const QStringList& mapChannelEntries();
const QStringList& mapButtonEntries();
const QStringList& triggerEdgeEntries();
const QStringList& macroNumberEntries();
const QStringList& macroOperationEntries();
const QStringList& specialKindEntries();

// The option and target lists of a special kind, as choosing the kind fills them.
struct SpecialLists {
    QString optionCaption;
    QStringList options;
    int defaultOption = 0;
    bool targetShown = false;
    QString targetCaption;
    QStringList targets;
    int defaultTarget = -1;
};
const SpecialLists& specialListsFor(int kind);

// The text followed by the value's low byte as two upper-case hex digits.
QString appendHexByte(const QString& text, qint64 value);

// The 16 digits of the fields. Numbers are read as the number their text starts with (none: 0),
// rounded to a whole one with halves to the even neighbour.
QString encodeInputMap(const InputMapFields& fields);

// A stored text as the editor takes it: filled up with zeros to 16 characters when shorter.
QString paddedInputMapText(const QString& text);
// The 8 bytes of a stored text: the pairs of its first 16 characters (padded), each read as the hex
// digits it starts with (none: 0). Further characters are ignored.
InputMapRecord inputMapBytes(const QString& text);

// The fields a stored text gives. What the text leaves open stays as `previous` (the map shown before)
// had it: an auxiliary source keeps the radio room, channel and button; a button code of 7 to 15 keeps
// the button; a special kind code of 8 and above keeps the kind with its option and target.
InputMapFields decodeInputMap(const QString& text, const InputMapFields& previous);

// The number a box's text gives in the encoding.
qint64 inputMapNumber(const QString& text);
// The radio room a Kvcom map listens to; -1 for the auxiliary input.
int inputMapSourceRoom(const InputMapFields& fields);

// The line of map `mapNumber` (1 to 128) in the editor's list: "  1: Disabled",
// " 12:R5    All Sc1\t-> Start/Continue Macro 3", "  7:Aux _|¯|_\t-> R 10 C3   Off".
QString inputMapSummary(int mapNumber, const InputMapFields& fields);

}  // namespace kestal
