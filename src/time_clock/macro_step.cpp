/*
 * Converts one macro step between three forms: the editor's values, the four bytes with their hex
 * digits, and a readable list line. Encoding starts from the enabled flag in byte 0, lets one
 * encoder per kind add its flag and fill bytes 1 to 3, and counts the values that do not fit.
 * Loading and describing both pick the kind from the same flags in byte 0, so one set of code
 * tables serves both directions. Nothing is kept between calls; loading changes the caller's
 * fields in place, so what it does not set survives from the step before.
 */
#include "macro_step.h"

#include "common/message_box.h"
#include "common/number_text.h"

#include <cmath>

namespace kestal {

namespace {

constexpr uint8_t kEnabledBit = 1;
constexpr uint8_t kEmptyBit = 2;
constexpr uint8_t kGotoBit = 4;
constexpr uint8_t kPauseDelayBit = 32;
constexpr uint8_t kSpecialBit = 64;
constexpr double kLevelScale = 2.55;
// The largest number bytes 2 and 3 can hold, 18 h 12 min 15 s.
constexpr qint64 kLongestDelay = 65535;
constexpr int kRooms = 256;

// The special step's byte 1.
constexpr int kHolidayByte = 0;
constexpr int kBeepByte = 1;
// Event control uses 2 to 5 in byte 1: 2 enables and 3 disables all events, 4 and 5 do the same
// for one room. Bit 0 therefore means disable and bit 2 means one room.
constexpr int kEventControlByte = 2;
constexpr int kEventControlDisable = 1;
constexpr int kEventControlOneRoom = 4;
constexpr int kEventControlLastByte = 5;
constexpr int kNoSpecialByte = 255;

// The command code of each command option, and the option of each code (-1: none).
constexpr int kCommandCodes[kCommandCount] = {3, 4, 5, 6, 0, 12, 1, 2, 15};
constexpr int kLevelCode = 12;

// Codes 7 to 11, 13 and 14 belong to no option and give -1.
int commandOfCode(int code) {
    for (int option = 0; option < kCommandCount; ++option) {
        if (kCommandCodes[option] == code)
            return option;
    }
    return -1;
}

// The beep's pitch and length codes in list order.
constexpr int kPitchCodes[] = {1, 2, 5, 10};
constexpr int kLengthCodes[] = {2, 4, 8, 15};
const char* const kPitchWords[] = {"High", "Medium", "Low", "V Low"};
const char* const kLengthWords[] = {"Short", "Medium", "Long", "V Long"};

// The list position of a read code; codes not written by the editor read as the first entry.
int codePosition(const int (&codes)[4], int code) {
    // The search starts at 1 because entry 0 is also the answer for an unknown code.
    for (int i = 1; i < 4; ++i) {
        if (codes[i] == code)
            return i;
    }
    return 0;
}

// A position outside the list, such as -1 for no choice, gives code 0, which is in neither code
// table.
int codeAt(const int (&codes)[4], int position) {
    return position >= 0 && position < 4 ? codes[position] : 0;
}

QStringList words(const char* const (&list)[4]) {
    QStringList entries;
    for (const char* word : list)
        entries.append(QString::fromLatin1(word));
    return entries;
}

// Collects the bytes of one encoding; a value outside a byte is counted and leaves the byte 0.
class StepBytesWriter {
  public:
    // An unfit value does not stop the encoding, so one step can count several errors and still
    // yields 8 digits.
    void set(int index, qint64 value) {
        if (value < 0 || value > 255) {
            ++errors_;
            value = 0;
        }
        bytes_[index] = static_cast<uint8_t>(value);
    }
    // Adding works like setting a bit only while that bit is still clear; each kind's encoder adds
    // its flag once, for example 1 + 4 = 5 for an enabled Goto.
    void add(int index, qint64 value) { set(index, bytes_[index] + value); }
    StepEncoding result() const { return {hexText(bytes_.data(), 4), errors_}; }

  private:
    MacroStepBytes bytes_{};
    int errors_ = 0;
};

// Byte 2 holds the channel in its high half and the command code in its low half: Level on channel
// 3 is 12 + 16 * 3 = 60, hex 3C. With no command chosen the code is 0, the same as Off. The level
// is written for every command, so a level of 101, which becomes 258, counts as an error even when
// the command is Off.
void encodeInstruction(const MacroStepFields& fields, StepBytesWriter& out) {
    out.set(1, roundHalfEven(stepTextValue(fields.room)));
    const int code =
        fields.command >= 0 && fields.command < kCommandCount ? kCommandCodes[fields.command] : 0;
    out.set(2, code + 16 * encodedChannel(fields));
    out.set(3, macroLevelByte(stepTextValue(fields.level)));
}

// Targets count from 1 in the editor and from 0 in the byte, so target 5 is stored as 4; loading
// and describing add the 1 again.
void encodeGoto(const MacroStepFields& fields, StepBytesWriter& out) {
    out.add(0, kGotoBit);
    out.set(1, fields.local ? 1 : 0);
    const double target = stepTextValue(fields.target);
    out.set(2, target > 0 ? roundHalfEven(target - 1) : 0);
}

void encodeSpecial(const MacroStepFields& fields, StepBytesWriter& out) {
    out.add(0, kSpecialBit);
    switch (fields.special) {
        case kSpecialHoliday:
            out.set(1, kHolidayByte);
            out.set(2, fields.action);
            break;
        case kSpecialBeep:
            out.set(1, kBeepByte);
            // Medium pitch and medium length give 16 * 2 + 4 = 36, hex 24.
            out.set(2, 16 * codeAt(kPitchCodes, fields.third) + codeAt(kLengthCodes, fields.action));
            break;
        case kSpecialEventControl:
            // Entry 0 of the third list is all events and entry n is room n - 1. Disable (1) with
            // entry 8 gives byte 1 = 1 + 4 = 5 and byte 2 = 7, room 7.
            out.set(1, fields.action + (fields.third == 0 ? kEventControlByte : kEventControlOneRoom));
            out.set(2, qMax(fields.third - 1, 0));
            break;
        default:
            out.set(1, kNoSpecialByte);
            out.set(2, 0);
            break;
    }
}

void encodePauseDelay(const MacroStepFields& fields, StepBytesWriter& out) {
    qint64 seconds = roundHalfEven(stepTextValue(fields.seconds) + 60 * stepTextValue(fields.minutes) +
                                   3600 * stepTextValue(fields.hours));
    out.add(0, kPauseDelayBit);
    if (!fields.pause) {
        out.set(1, 0);
        // Only a plain delay is cut to the longest time: 70000 seconds become 65535, written as FF
        // FF.
        seconds = qMin(seconds, kLongestDelay);
    } else if (!fields.timeout) {
        // A pause without a time-out ends here, so bytes 2 and 3 stay 0 and whatever the time
        // boxes hold cannot cause an error.
        out.set(1, 1);
        return;
    } else {
        out.set(1, 3);
    }
    // A time beyond two bytes (a time-out) or below 0 does not fit and is reported.
    out.set(2, seconds % 256);
    out.set(3, seconds / 256);
}

// The command is chosen first because choosing a different one resets the second and third
// choices; the bytes must overwrite those defaults afterwards. A byte 1 above 5 matches no command
// and changes nothing.
void loadSpecial(const MacroStepBytes& b, MacroStepFields& fields) {
    const int b1 = b[1];
    const int b2 = b[2];
    if (b1 >= kEventControlByte && b1 <= kEventControlLastByte)
        chooseSpecial(fields, kSpecialEventControl);
    else if (b1 == kHolidayByte)
        chooseSpecial(fields, kSpecialHoliday);
    else if (b1 == kBeepByte)
        chooseSpecial(fields, kSpecialBeep);
    if (b1 == kHolidayByte) {
        if (b2 == 0 || b2 == 1)
            fields.action = b2;
    } else if (b1 == kBeepByte) {
        fields.third = codePosition(kPitchCodes, b2 >> 4);
        fields.action = codePosition(kLengthCodes, b2 & 15);
    } else if (b1 <= kEventControlLastByte) {
        // Only 2 to 5 get this far, since 0 and 1 were handled above. Byte 1 = 5 with byte 2 = 7
        // gives Disable and list entry 8, the reverse of the encoding.
        fields.action = b1 & kEventControlDisable;
        fields.third = (b1 & kEventControlOneRoom) ? b2 + 1 : 0;
    }
}

void loadInstruction(const MacroStepBytes& b, MacroStepFields& fields) {
    fields.room = QString::number(b[1]);
    fields.channel = b[2] >> 4;
    fields.channelText = fields.channel == 0 ? QStringLiteral("ALL") : QString::number(fields.channel);
    // Room and channel are already filled in when an unknown code returns below; the command and
    // the cleared level then stay as they were.
    const int command = commandOfCode(b[2] & 15);
    if (command < 0)
        return;
    fields.command = command;
    if (command == kCommandLevel)
        fields.level = QString::number(macroLevelPercent(b[3]));
}

// The order decides when several flags are set: Goto wins over Pause/Delay, and that over Special.
// No flag at all means an instruction.
StepKind kindOf(uint8_t flags) {
    if (flags & kGotoBit)
        return StepKind::Goto;
    if (flags & kPauseDelayBit)
        return StepKind::PauseDelay;
    if (flags & kSpecialBit)
        return StepKind::Special;
    return StepKind::Instruction;
}

// Scenes 1 to 4 are codes 3 to 6, hence code - 2. An unknown code replaces the whole text, room
// and channel included.
QString instructionText(const MacroStepBytes& b) {
    const int code = b[2] & 15;
    QString command;
    if (code == 0)
        command = QStringLiteral("  Off");
    else if (code == 1)
        command = QStringLiteral("  Fade Up");
    else if (code == 2)
        command = QStringLiteral("  Fade Down");
    else if (code >= 3 && code <= 6)
        command = QStringLiteral("  Scene ") + QString::number(code - 2);
    else if (code == kLevelCode)
        command = QStringLiteral("  Level ") + QString::number(macroLevelPercent(b[3])) + QLatin1Char('%');
    else if (code == 15)
        command = QStringLiteral("  Fade Stop");
    else
        return QStringLiteral("Invalid Instruction!");
    const int channel = b[2] >> 4;
    return QStringLiteral("Ro:") + QString::number(b[1]) + QStringLiteral("  Ch:") +
           (channel == 0 ? QStringLiteral("All") : QString::number(channel)) + command;
}

QString specialText(const MacroStepBytes& b) {
    const int b1 = b[1];
    if (b1 == kBeepByte) {
        return QStringLiteral("Beep : ") +
               QString::fromLatin1(kPitchWords[codePosition(kPitchCodes, b[2] >> 4)]) + QLatin1Char(' ') +
               QString::fromLatin1(kLengthWords[codePosition(kLengthCodes, b[2] & 15)]);
    }
    if (b1 >= kEventControlByte && b1 <= kEventControlLastByte) {
        const QString verb = (b1 & 1) ? QStringLiteral("Disable ") : QStringLiteral("Enable ");
        return verb + (b[2] != 0 ? QStringLiteral(" Events in Room ") + QString::number(b[2])
                                 : QStringLiteral("All Events"));
    }
    return QStringLiteral("Holiday Mode ") + (b[2] != 0 ? QStringLiteral("Start") : QStringLiteral("Stop"));
}

}  // namespace

QStringList specialActionEntries(int special) {
    switch (special) {
        case kSpecialHoliday:
            return {QStringLiteral("Stop"), QStringLiteral("Start")};
        case kSpecialBeep:
            return words(kLengthWords);
        case kSpecialEventControl:
            return {QStringLiteral("Enable"), QStringLiteral("Disable")};
        default:
            return {QStringLiteral("Default")};
    }
}

QStringList specialThirdEntries(int special) {
    if (special == kSpecialBeep)
        return words(kPitchWords);
    if (special != kSpecialEventControl)
        return {};
    // "All Events" takes entry 0 and pushes room n to entry n + 1; encoding and loading rely on
    // this shift.
    QStringList entries{QStringLiteral("All Events")};
    for (int room = 0; room < kRooms; ++room)
        entries.append(QStringLiteral("Room ") + QString::number(room));
    return entries;
}

QString specialActionCaption(int special) {
    return special == kSpecialBeep ? QStringLiteral("Length") : QStringLiteral("Action");
}

QString specialThirdCaption(int special) {
    if (special == kSpecialBeep)
        return QStringLiteral("Pitch");
    if (special == kSpecialEventControl)
        return QStringLiteral("Events in");
    return QString();
}

// Choosing the same command again returns early, so choices already made are not reset. Holiday
// leaves the third choice alone because it has no third list.
void chooseSpecial(MacroStepFields& fields, int special) {
    if (special == fields.special)
        return;
    fields.special = special;
    // A beep starts at "Medium" length and pitch; the other commands at their first entries.
    fields.action = special == kSpecialBeep ? 1 : 0;
    if (special == kSpecialBeep)
        fields.third = 1;
    else if (special == kSpecialEventControl)
        fields.third = 0;
}

double stepTextValue(const QString& text) {
    return numericValue(text, NumberBlanks::Anywhere);
}

// A choice from the list wins over the typed text. A typed number outside 0 to 15 falls back to 0,
// which stands for ALL, and is not counted as an error.
int encodedChannel(const MacroStepFields& fields) {
    if (fields.channel >= 0 && fields.channel < kChannelChoices)
        return fields.channel;
    const double typed = stepTextValue(fields.channelText);
    return typed >= 0 && typed <= kChannelChoices - 1 ? static_cast<int>(roundHalfEven(typed)) : 0;
}

qint64 macroLevelByte(double percent) {
    return roundHalfEven(percent * kLevelScale + 0.5);
}

int macroLevelPercent(uint8_t byte) {
    return static_cast<int>(std::floor(byte / kLevelScale));
}

StepEncoding encodeStep(const MacroStepFields& fields) {
    StepBytesWriter out;
    // Byte 0 must be set before the kind's encoder runs, because the encoders add their flag to
    // it. A step with no kind chosen takes the last branch and is encoded as Pause/Delay.
    out.set(0, fields.enabled ? kEnabledBit : 0);
    if (fields.kind == StepKind::Instruction)
        encodeInstruction(fields, out);
    else if (fields.kind == StepKind::Goto)
        encodeGoto(fields, out);
    else if (fields.kind == StepKind::Special)
        encodeSpecial(fields, out);
    else
        encodePauseDelay(fields, out);
    return out.result();
}

// The encoding is returned even after errors, with 0 in the failed bytes, so a caller that must
// not store such a step has to check the error count.
StepEncoding saveOpts(const MacroStepFields& fields) {
    const StepEncoding encoding = encodeStep(fields);
    for (int i = 0; i < encoding.errors; ++i)
        showMessage(kSaveOptsErrorText, MessageButtons::Ok, MessageIcon::Critical);
    return encoding;
}

MacroStepBytes stepBufferBytes(const QString& buffer) {
    const quint32 value = leadingHexValue(buffer);
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

void loadStep(const QString& buffer, MacroStepFields& fields) {
    // These three are cleared because not every kind fills them; otherwise the previous step's
    // texts would remain in the boxes.
    fields.room.clear();
    fields.target.clear();
    fields.level.clear();
    const MacroStepBytes b = stepBufferBytes(buffer);
    // The empty flag overrides the enabled one, so an empty slot loads as not enabled.
    fields.enabled = (b[0] & kEnabledBit) && !(b[0] & kEmptyBit);
    const StepKind kind = kindOf(b[0]);
    fields.kind = kind;
    switch (kind) {
        case StepKind::Goto:
            fields.local = (b[1] & 1) != 0;
            fields.target = QString::number(b[2] + 1);
            break;
        case StepKind::PauseDelay: {
            // Bytes 77 and 14 give 256 * 14 + 77 = 3661 seconds, shown as 1 hour, 1 minute and 1
            // second.
            const int seconds = 256 * b[3] + b[2];
            fields.hours = QString::number(seconds / 3600);
            fields.minutes = QString::number(seconds / 60 % 60);
            fields.seconds = QString::number(seconds % 60);
            fields.pause = (b[1] & 1) != 0;
            fields.timeout = (b[1] & 2) != 0;
            break;
        }
        case StepKind::Special:
            loadSpecial(b, fields);
            break;
        case StepKind::Instruction:
            loadInstruction(b, fields);
            break;
    }
}

// Empty is tested before Disabled, so a slot with both conditions reads as Empty. Neither shows
// the step's content.
QString describeStep(int number, const MacroStepBytes& b) {
    QString line = QString::number(number) + QStringLiteral(" - ");
    if (b[0] & kEmptyBit)
        return line + QStringLiteral("Empty");
    if (!(b[0] & kEnabledBit))
        return line + QStringLiteral("Disabled");
    switch (kindOf(b[0])) {
        case StepKind::Goto:
            return line + QStringLiteral("Goto ") +
                   ((b[1] & 1) ? QStringLiteral("Step ") : QStringLiteral("Macro ")) +
                   QString::number(b[2] + 1);
        case StepKind::PauseDelay: {
            const int seconds = 256 * b[3] + b[2];
            if (!(b[1] & 1))
                return line + QStringLiteral("Delay ") + QString::number(seconds) + QLatin1Char('s');
            line += QStringLiteral("---- Pause ----");
            if (b[1] & 2)
                line += QStringLiteral("+Timeout:") + QString::number(seconds) + QLatin1Char('s');
            return line;
        }
        case StepKind::Special:
            return line + specialText(b);
        case StepKind::Instruction:
            break;
    }
    return line + instructionText(b);
}

// Steps filled in by the padding have byte 0 = 0 and are therefore listed as Disabled, not as
// Empty.
QString paddedMacroHalf(const QString& text) {
    return text.size() >= kMacroHalfDigits ? text : text.leftJustified(kMacroHalfDigits, QLatin1Char('0'));
}

// Step 17 lies in the second text at 17 % 16 = 1, so its digits start at character 8.
QString macroStepDigits(const QString& data1, const QString& data2, int step) {
    const QString& half = step < kStepsPerHalf ? data1 : data2;
    return half.mid(kStepDigits * (step % kStepsPerHalf), kStepDigits);
}

// Each pair is read on its own, so a bad character spoils only its own byte: "41G00000" gives 41
// 00 00 00 here, while reading the step as one number gives 00 00 00 41.
MacroStepBytes macroStepBytes(const QString& data1, const QString& data2, int step) {
    const QString digits = macroStepDigits(data1, data2, step);
    MacroStepBytes bytes{};
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(leadingHexValue(QStringView(digits).mid(2 * i, 2)));
    }
    return bytes;
}

QStringList macroStepLines(const QString& data1, const QString& data2) {
    QStringList lines;
    lines.reserve(kStepListLines);
    for (int step = 0; step < kMacroSteps; ++step)
        lines.append(describeStep(step + 1, macroStepBytes(data1, data2, step)));
    lines.append(kPauseFixedLine);
    lines.append(kGotoFixedLine);
    return lines;
}

}  // namespace kestal
