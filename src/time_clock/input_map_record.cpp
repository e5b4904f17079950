/*
 * Turns an input map from one form into another: the editor's field values, the 16 hex digits the
 * project stores and the clock's 8 bytes. Encoding goes from the fields through eight numbers to
 * text; decoding goes from text through padding and bytes back to fields, starting from a copy of
 * the map shown before. The fields hold list positions, and the code tables here translate some of
 * them into clock codes, so the order of a list and of its table must change together. The same
 * fields and lists also yield the one-line summary of a map.
 */
#include "input_map_record.h"

#include "clock_number_box.h"
#include "common/number_text.h"

#include <tuple>
#include <utility>

namespace kestal {

namespace {

constexpr int kEnabledBit = 1;
constexpr int kCommandBit = 4;
constexpr int kElseBit = 8;
constexpr int kSpecialBit = 16;
constexpr int kAuxInputBit = 32;
// The edge, Time and Day flags share the value 128 because each sits in a different byte: 1 or 2,
// 3, and 4.
constexpr int kEdgeBit = 128;
constexpr int kTimeBit = 128;
constexpr int kLaterThanBit = 64;
constexpr int kDayBit = 128;
constexpr int kNightBit = 64;
constexpr int kMinuteMask = 63;
constexpr int kHourMask = 31;
constexpr int kDayMaskBits = 127;
constexpr int kMacroIndexMask = 63;
// Multiplying by 64 moves the operation into the top two bits, above the macro index: operation 3
// with index 63 gives 255, just filling the byte.
constexpr int kOperationFactor = 64;
constexpr int kRisingEdge = 0;
constexpr int kFallingEdge = 1;
constexpr int kBothEdges = 2;
constexpr int kMacroCount = 64;

// The clock's special kind codes (byte 6); Event Control and Macro Control add their option.
constexpr int kHolidayCode = 0;
constexpr int kBeepCode = 1;
constexpr int kEventControlCode = 2;
// Added when one room is meant, so Event Control covers codes 2 to 5: 2 and 3 for all events, 4
// and 5 for a room. Bit 0 is then the option and the bit of value 4 tells the two forms apart.
constexpr int kEventControlRoomCodes = 2;
constexpr int kMacroControlCode = 6;
constexpr int kFirstUnknownCode = 8;
// Lies in the range that decodeSpecial ignores, so decoding it leaves the kind shown before.
constexpr int kNoKindCode = 255;

// Beep: the pitch (high nibble) and length (low nibble) code of each list entry.
constexpr int kPitchCodes[] = {1, 2, 5, 10};
constexpr int kLengthCodes[] = {2, 4, 8, 15};

// Button list entry → the clock's button code: Scene 1 to 4 are 3 to 6, Off 0, Fade Up 1, Fade Down 2.
constexpr int kButtonCodes[] = {3, 4, 5, 6, 0, 1, 2};
// The length of both button tables below and above this line; they and mapButtonEntries() must
// keep the same order.
constexpr int kButtonCodeCount = 7;
// The list line's short form of each button.
const char* const kButtonShortTexts[] = {"Sc1", "Sc2", "Sc3", "Sc4", "Off", "Up ", "Dwn"};

QStringList numbered(const QString& prefix, int first, int last) {
    QStringList entries;
    for (int n = first; n <= last; ++n)
        entries.append(prefix + QString::number(n));
    return entries;
}

// An entry outside the list, such as -1, gives 0, which is also the code of Off.
int buttonCode(int entry) {
    return entry >= 0 && entry < kButtonCodeCount ? kButtonCodes[entry] : 0;
}

// The list entry of a button code; the codes 7 to 15 have none and leave `kept`.
int buttonEntry(int code, int kept) {
    if (code == 0)
        return 4;
    // The fades, codes 1 and 2, are entries 5 and 6. Below, the scene codes 3 to 6 become entries
    // 0 to 3, so each range reverses its part of kButtonCodes.
    if (code <= 2)
        return code + 4;
    if (code <= 6)
        return code - 3;
    return kept;
}

// Reverses codeAt; a code that is not in the table gives `otherwise`.
int indexOf(const int* codes, int count, int code, int otherwise) {
    for (int i = 0; i < count; ++i) {
        if (codes[i] == code)
            return i;
    }
    return otherwise;
}

int codeAt(const int* codes, int count, int entry) {
    return entry >= 0 && entry < count ? codes[entry] : 0;
}

// Gives a null string for a position outside the list, so a summary can be built even when nothing
// is chosen (-1).
QString entryText(const QStringList& entries, int entry) {
    return entry >= 0 && entry < entries.size() ? entries[entry] : QString();
}

// Bytes 6 and 7 of a special action.
std::pair<qint64, qint64> specialBytes(const InputMapFields& fields) {
    switch (fields.specialKind) {
        case kHolidayMode:
            return {kHolidayCode, fields.specialOption};
        // Medium pitch and medium length, both entry 1, give 2 × 16 + 4 = 36, hex 24.
        case kBeep:
            return {kBeepCode, codeAt(kPitchCodes, 4, fields.specialTarget) * 16 +
                                   codeAt(kLengthCodes, 4, fields.specialOption)};
        case kEventControl: {
            const bool oneRoom = fields.specialTarget != 0;
            // Target 0 is "All Events" and target n is room n - 1. Disable (option 1) for room 5
            // (target 6) gives code 2 + 1 + 2 = 5 with parameter 5; for all events the parameter
            // is 0.
            return {kEventControlCode + fields.specialOption + (oneRoom ? kEventControlRoomCodes : 0),
                    qMax(fields.specialTarget - 1, 0)};
        }
        case kMacroControl:
            // The parameter counts macros from 1, unlike the Macro action, whose bytes hold the
            // index from 0.
            return {kMacroControlCode + fields.specialOption, fields.specialTarget + 1};
        default:
            return {kNoKindCode, 0};
    }
}

// Sets the option and target to the new kind's defaults, because positions in another kind's lists
// mean nothing here. decodeSpecial calls it first and then overwrites what the parameter settles.
void chooseSpecialKind(InputMapFields& fields, int kind) {
    const SpecialLists& lists = specialListsFor(kind);
    fields.specialKind = kind;
    fields.specialOption = lists.defaultOption;
    fields.specialTarget = lists.defaultTarget;
}

// Tests the code ranges from the top down, so each branch needs only its lower bound. A parameter
// that fits no entry leaves the default set by chooseSpecialKind.
void decodeSpecial(InputMapFields& fields, int code, int parameter) {
    if (code >= kFirstUnknownCode)
        return;
    if (code >= kMacroControlCode) {
        chooseSpecialKind(fields, kMacroControl);
        // The base codes 2, 4 and 6 are even, so bit 0 is the option alone: 6 is Enable and 7 is
        // Disable.
        fields.specialOption = code & 1;
        if (parameter >= 1 && parameter <= kMacroCount)
            fields.specialTarget = parameter - 1;
    } else if (code >= kEventControlCode) {
        chooseSpecialKind(fields, kEventControl);
        fields.specialOption = code & 1;
        // Shifts the room by one past "All Events": parameter 255 becomes target 256, the last
        // entry. Without the room bit the parameter is ignored.
        fields.specialTarget = (code & 4) != 0 ? parameter + 1 : 0;
    } else if (code == kBeepCode) {
        chooseSpecialKind(fields, kBeep);
        // A pitch or length code outside the tables falls back to entry 0, not to the default
        // entry 1.
        fields.specialTarget = indexOf(kPitchCodes, 4, parameter >> 4, 0);
        fields.specialOption = indexOf(kLengthCodes, 4, parameter & 15, 0);
    } else {
        chooseSpecialKind(fields, kHolidayMode);
        if (parameter <= 1)
            fields.specialOption = parameter;
    }
}

// Pads only; a text longer than `width` stays whole and pushes the rest of the line to the right.
QString leftAligned(const QString& text, int width) {
    return text.leftJustified(width, QLatin1Char(' '));
}

QString rightAligned(const QString& text, int width) {
    return text.rightJustified(width, QLatin1Char(' '));
}

QString buttonShortText(int entry) {
    return entry >= 0 && entry < kButtonCodeCount ? QString::fromLatin1(kButtonShortTexts[entry]) : QString();
}

QString sourceText(const InputMapFields& fields) {
    if (fields.source == MapSource::AuxInput) {
        // Drawn edges in the order of triggerEdgeEntries(), since triggerEdge is the index.
        static const QString kEdges[] = {QStringLiteral(" _|\u00AF "), QStringLiteral(" \u00AF|_ "),
                                         QStringLiteral("_|\u00AF|_")};
        const bool known = fields.triggerEdge >= 0 && fields.triggerEdge <= kBothEdges;
        return QStringLiteral(":Aux ") + (known ? kEdges[fields.triggerEdge] : QString());
    }
    // Both forms are four characters wide for channels up to 15, which keeps the button names in
    // one column.
    const QString channel =
        fields.sourceChannel == 0
            ? QStringLiteral(" All")
            : QStringLiteral(" C") + leftAligned(entryText(mapChannelEntries(), fields.sourceChannel), 2);
    return QStringLiteral(":R") + leftAligned(fields.sourceRoom.trimmed(), 3) + QLatin1Char(' ') + channel +
           QLatin1Char(' ') + buttonShortText(fields.sourceButton);
}

QString actionText(const InputMapFields& fields) {
    const QString arrow = QStringLiteral("-> ");
    // Shows the first macro only; the else macro does not appear in the line.
    if (fields.action == MapAction::Macro) {
        return arrow + entryText(macroOperationEntries(), fields.firstOperation) + QStringLiteral(" Macro ") +
               entryText(macroNumberEntries(), fields.firstMacro);
    }
    if (fields.action == MapAction::Command) {
        const QString channel =
            fields.actionChannel == 0
                ? QStringLiteral(" All ")
                : QStringLiteral(" C") + leftAligned(entryText(mapChannelEntries(), fields.actionChannel), 4);
        return QStringLiteral("-> R") + rightAligned(fields.actionRoom, 3) + channel +
               buttonShortText(fields.actionButton);
    }
    const SpecialLists& lists = specialListsFor(fields.specialKind);
    const QString option = entryText(lists.options, fields.specialOption);
    switch (fields.specialKind) {
        case kBeep:
            return arrow + QStringLiteral("Beep:") + option + QLatin1Char(' ') +
                   entryText(lists.targets, fields.specialTarget);
        case kEventControl:
            if (fields.specialTarget == 0)
                return arrow + option + QStringLiteral(" All Events ");
            // Undoes the shift of the target list, so target 6 reads "Room 5".
            return arrow + option + QStringLiteral(" Events  in Room ") +
                   QString::number(fields.specialTarget - 1);
        case kMacroControl:
            return arrow + option + QStringLiteral(" Macro ") + QString::number(fields.specialTarget + 1) +
                   QStringLiteral(" Step 1");
        default:
            return arrow + entryText(specialKindEntries(), fields.specialKind) + QLatin1Char(':') + option;
    }
}

}  // namespace

// Position equals channel number, with ALL as 0, so the index goes into the high four bits of a
// byte untranslated; 15 is the highest that fits.
const QStringList& mapChannelEntries() {
    static const QStringList entries = QStringList{QStringLiteral("ALL")} + numbered(QString(), 1, 15);
    return entries;
}

const QStringList& mapButtonEntries() {
    static const QStringList entries{QStringLiteral("Scene 1"),  QStringLiteral("Scene 2"),
                                     QStringLiteral("Scene 3"),  QStringLiteral("Scene 4"),
                                     QStringLiteral("Off"),      QStringLiteral("Fade Up"),
                                     QStringLiteral("Fade Down")};
    return entries;
}

const QStringList& triggerEdgeEntries() {
    static const QStringList entries{QStringLiteral("Rising Edge"), QStringLiteral("Falling Edge"),
                                     QStringLiteral("Rising and Falling Edges")};
    return entries;
}

const QStringList& macroNumberEntries() {
    static const QStringList entries = numbered(QString(), 1, kMacroCount);
    return entries;
}

// The position is the stored operation code, so the order is part of the data format, and more
// than four entries would not fit its two bits.
const QStringList& macroOperationEntries() {
    static const QStringList entries{QStringLiteral("Stop"), QStringLiteral("Restart"),
                                     QStringLiteral("Pause"), QStringLiteral("Start/Continue")};
    return entries;
}

// Positions match kHolidayMode to kMacroControl, not the clock's kind codes, which specialBytes
// and decodeSpecial translate.
const QStringList& specialKindEntries() {
    static const QStringList entries{QStringLiteral("Holiday Mode"), QStringLiteral("Beep"),
                                     QStringLiteral("Event Control"), QStringLiteral("Macro Control")};
    return entries;
}

// The lists are built on the first call and live until the program ends, so the returned reference
// stays valid. Kinds without a target list have -1 as default target, and a kind outside the four
// gets a single "Default" option.
const SpecialLists& specialListsFor(int kind) {
    static const QStringList kEnableDisable{QStringLiteral("Enable"), QStringLiteral("Disable")};
    static const SpecialLists kHoliday{
        QStringLiteral("Action"), {QStringLiteral("Stop"), QStringLiteral("Start")}, 0, false, {}, {}, -1};
    static const SpecialLists kBeepLists{
        QStringLiteral("Length"),
        {QStringLiteral("Short"), QStringLiteral("Medium"), QStringLiteral("Long"), QStringLiteral("V Long")},
        1,
        true,
        QStringLiteral("Pitch"),
        {QStringLiteral("High"), QStringLiteral("Medium"), QStringLiteral("Low"), QStringLiteral("V Low")},
        1};
    static const SpecialLists kEventLists{
        QStringLiteral("Action"),
        kEnableDisable,
        0,
        true,
        QStringLiteral("Events in"),
        QStringList{QStringLiteral("All Events")} + numbered(QStringLiteral("Room "), 0, 255),
        0};
    static const SpecialLists kMacroLists{QStringLiteral("Macro Step 1"),
                                          kEnableDisable,
                                          0,
                                          true,
                                          QStringLiteral("Macro"),
                                          numbered(QStringLiteral("Macro "), 1, kMacroCount),
                                          0};
    static const SpecialLists kNone{
        QStringLiteral("Action"), {QStringLiteral("Default")}, 0, false, {}, {}, -1};
    switch (kind) {
        case kHolidayMode:
            return kHoliday;
        case kBeep:
            return kBeepLists;
        case kEventControl:
            return kEventLists;
        case kMacroControl:
            return kMacroLists;
        default:
            return kNone;
    }
}

QString appendHexByte(const QString& text, qint64 value) {
    // Keeping the low byte guarantees exactly two digits, so later bytes stay in place: 300
    // becomes 2C and -1 becomes FF.
    return text + QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

qint64 inputMapNumber(const QString& text) {
    return numberBoxValue(text).value_or(0);
}

// Collects the bytes as wide numbers and lets appendHexByte cut each to 8 bits. Within a byte the
// flags are separate bits, so adding them sets each one independently.
QString encodeInputMap(const InputMapFields& fields) {
    const bool command = fields.action == MapAction::Command;
    const bool special = fields.action == MapAction::Special;
    const bool aux = fields.source == MapSource::AuxInput;
    qint64 bytes[8] = {};
    bytes[0] = (fields.enabled ? kEnabledBit : 0) + (command ? kCommandBit : 0) +
               (fields.elseTicked ? kElseBit : 0) + (special ? kSpecialBit : 0) + (aux ? kAuxInputBit : 0);
    if (aux) {
        const int edge = fields.triggerEdge;
        // Both edges set the flag in both bytes; a single edge sets it in one.
        bytes[1] = edge == kRisingEdge || edge == kBothEdges ? kEdgeBit : 0;
        bytes[2] = edge == kFallingEdge || edge == kBothEdges ? kEdgeBit : 0;
    } else {
        bytes[1] = inputMapNumber(fields.sourceRoom);
        // Channel 3 with Scene 2 (entry 1, code 4) gives 3 × 16 + 4 = 52, hex 34.
        bytes[2] = qint64(fields.sourceChannel) * 16 + buttonCode(fields.sourceButton);
    }
    // 30 minutes under condition Time give 30 + 128 = 158, hex 9E; "Later Than" raises it to 222,
    // hex DE.
    bytes[3] = inputMapNumber(fields.minutes) + (fields.condition == MapCondition::Time ? kTimeBit : 0) +
               (fields.laterThan ? kLaterThanBit : 0);
    bytes[4] = inputMapNumber(fields.hours) + (fields.condition == MapCondition::Day ? kDayBit : 0) +
               (fields.condition == MapCondition::Night ? kNightBit : 0);
    bytes[5] = inputMapNumber(fields.dayMask);
    if (command) {
        bytes[6] = inputMapNumber(fields.actionRoom);
        bytes[7] = qint64(fields.actionChannel) * 16 + buttonCode(fields.actionButton);
    } else if (special) {
        std::tie(bytes[6], bytes[7]) = specialBytes(fields);
    } else {
        // Start/Continue (3) on macro 3 (index 2) gives 3 × 64 + 2 = 194, hex C2. The else macro
        // is written whether or not Else is ticked; the tick is only the flag in byte 0.
        bytes[6] = qint64(fields.firstOperation) * kOperationFactor + fields.firstMacro;
        bytes[7] = qint64(fields.elseOperation) * kOperationFactor + fields.elseMacro;
    }
    QString text;
    for (qint64 byte : bytes)
        text = appendHexByte(text, byte);
    return text;
}

QString paddedInputMapText(const QString& text) {
    if (text.size() >= kInputMapDigits)
        return text;
    // Appends 16 zeros and cuts to 16, so "05" becomes 05 followed by 14 zeros. Longer texts were
    // returned uncut above; inputMapBytes reads just their first eight pairs.
    return (text + QString(kInputMapDigits, QLatin1Char('0'))).left(kInputMapDigits);
}

InputMapRecord inputMapBytes(const QString& text) {
    const QString padded = paddedInputMapText(text);
    InputMapRecord bytes{};
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(leadingHexValue(QStringView(padded).mid(2 * i, 2)));
    return bytes;
}

InputMapFields decodeInputMap(const QString& text, const InputMapFields& previous) {
    const InputMapRecord b = inputMapBytes(text);
    // Starting from the previous map is what keeps everything the text leaves open, including the
    // fields of the source and actions not chosen.
    InputMapFields fields = previous;
    fields.enabled = (b[0] & kEnabledBit) != 0;
    fields.source = (b[0] & kAuxInputBit) != 0 ? MapSource::AuxInput : MapSource::Kvcom;
    // Command is tested first, so a byte with both action bits set, such as hex 14, is read as
    // Command.
    fields.action = (b[0] & kCommandBit) != 0   ? MapAction::Command
                    : (b[0] & kSpecialBit) != 0 ? MapAction::Special
                                                : MapAction::Macro;
    if (fields.source == MapSource::Kvcom) {
        fields.sourceRoom = QString::number(b[1]);
        fields.sourceChannel = b[2] >> 4;
        fields.sourceButton = buttonEntry(b[2] & 15, previous.sourceButton);
    } else if ((b[1] & kEdgeBit) != 0 && (b[2] & kEdgeBit) != 0) {
        fields.triggerEdge = kBothEdges;
    } else {
        // Reached when at most one edge flag is set; with neither set, the result is Falling Edge.
        fields.triggerEdge = b[1] < kEdgeBit ? kFallingEdge : kRisingEdge;
    }
    // The mask strips the flags: 158 gives 30. The text has no leading zero, so minute 0 becomes
    // "0" and compares unequal to the field's initial "00", though both encode alike.
    fields.minutes = QString::number(b[3] & kMinuteMask);
    fields.hours = QString::number(b[4] & kHourMask);
    fields.laterThan = (b[3] & kLaterThanBit) != 0;
    // Encoding sets at most one of these flags itself; if a stored text has several, Time wins
    // over Day and Day over Night.
    fields.condition = (b[3] & kTimeBit) != 0    ? MapCondition::Time
                       : (b[4] & kDayBit) != 0   ? MapCondition::Day
                       : (b[4] & kNightBit) != 0 ? MapCondition::Night
                                                 : MapCondition::DayOfWeekOnly;
    fields.dayMask = QString::number(b[5] & kDayMaskBits);
    fields.elseTicked = (b[0] & kElseBit) != 0;
    // Bytes 6 and 7 mean something different for each action, so this must follow the choice of
    // action above.
    switch (fields.action) {
        case MapAction::Macro:
            fields.firstMacro = b[6] & kMacroIndexMask;
            fields.firstOperation = b[6] / kOperationFactor;
            fields.elseMacro = b[7] & kMacroIndexMask;
            fields.elseOperation = b[7] / kOperationFactor;
            break;
        case MapAction::Command:
            fields.actionRoom = QString::number(b[6]);
            fields.actionChannel = b[7] >> 4;
            fields.actionButton = buttonEntry(b[7] & 15, previous.actionButton);
            break;
        case MapAction::Special:
            decodeSpecial(fields, b[6], b[7]);
            break;
    }
    return fields;
}

int inputMapSourceRoom(const InputMapFields& fields) {
    if (fields.source == MapSource::AuxInput)
        return -1;
    // Cut to a byte as in encoding, so the result is the room actually stored: a typed 260 gives
    // 4.
    return static_cast<int>(inputMapNumber(fields.sourceRoom) & 0xFF);
}

QString inputMapSummary(int mapNumber, const InputMapFields& fields) {
    const QString number = rightAligned(QString::number(mapNumber), 3);
    if (!fields.enabled)
        return number + QStringLiteral(": Disabled");
    // An enabled map without an active day is listed as disabled too, with its reason; this test
    // comes second so that the enabled flag decides first.
    if (inputMapNumber(fields.dayMask) == 0)
        return number + QStringLiteral(": Disabled (No active days)");
    // The tab separates the source column from the action column.
    return number + sourceText(fields) + QLatin1Char('\t') + actionText(fields);
}

}  // namespace kestal
