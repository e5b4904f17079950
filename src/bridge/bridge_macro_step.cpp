/*
 * Translates a macro step between its forms: editor fields, 12 bytes, 24 hex digits and a line of
 * the list. encodeStep builds the bytes from the fields and decodeStep reverses it for all but the
 * action bytes; stepBoxRefusal applies the same kind rule, so it can be asked before encoding. The
 * image functions cut and replace steps at fixed offsets, which is why texts are brought to full
 * length first. Lines are made from the bytes alone, with room and channel names looked up in the
 * project's tables.
 */
#include "bridge_macro_step.h"

#include "bridge_box_number.h"
#include "bridge_hex_image.h"
#include "common/macro_step_texts.h"
#include "common/number_text.h"
#include "database/room_map.h"

#include <algorithm>
#include <array>

namespace kestal::bridge_macro {

namespace {

namespace ba = bridge_action;

constexpr int kEnabled = 1;
constexpr int kDeleted = 2;
constexpr int kGoto = 4;
constexpr int kPause = 32;
constexpr int kSpecial = 64;
// Bit 7 of byte 1, set for a local Goto and for Macro Control; the room number uses only bits 0
// and 1 of that byte.
constexpr int kLocalFlag = 0x80;
const QString kBoxName = QStringLiteral("txtMacro");

// Bytes past the end read as 0, so short arrays need no check by the callers. The cast matters
// because char may be signed: 0xFF would otherwise come out as -1.
int byteAt(QByteArrayView bytes, int index) {
    return index < bytes.size() ? static_cast<uint8_t>(bytes[index]) : 0;
}

QString sp(qint64 n) {
    return spacedNumber(n);
}

using bridge_box::boxNumber;

QString twoDigits(int value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

// Lists the encoder reads into a byte for each action: one left without a selection does not fit.
bool listLeftEmpty(const ba::ActionChoice& choice, int code) {
    switch (code) {
        case ba::SetScene:
        case ba::Fade:
        case ba::HolidayMode:
            return choice.subAction < 0;
        case ba::MacroControl:
            return choice.subAction < 0 || choice.boxType < 0 || choice.subSelect < 0 ||
                   choice.fromStep < 0 || choice.toStep < 0;
        default:
            return false;
    }
}

// The room and channel part of an instruction's line.
QString targetText(QByteArrayView step) {
    // Bits 0 and 1 of byte 1 are the room's high part and the mask drops the local flag: bytes
    // 0x81 and 0x05 give 1 * 256 + 5 = 261. Room can reach 1023 and channel 255, so both name
    // tables must cover these indexes.
    const int room = (byteAt(step, 1) & 3) * 256 + byteAt(step, 2);
    const int channel = byteAt(step, 3);
    QString text = QStringLiteral(" Ro:") + sp(room);
    if (!gRoomNames[room].isEmpty())
        text += QStringLiteral(" (") + gRoomNames[room] + QLatin1Char(')');
    text += QStringLiteral(" Ch:") + sp(channel) + QLatin1Char(' ');
    const QString name = gChannelNames[room][channel];
    if (!name.trimmed().isEmpty())
        text += QStringLiteral(" (") + name + QLatin1Char(')');
    return text;
}

QString instructionText(QByteArrayView step) {
    // The action field begins at byte 1, so its byte 3 is the step's byte 4. An array with no
    // action bytes gives an empty view.
    const QByteArrayView action = step.size() > 1 ? step.sliced(1) : QByteArrayView();
    QString target;
    // Byte 4 holds the action code. Macro Control and Audio have no room and channel to show and
    // put their own text in that place.
    switch (byteAt(step, 4)) {
        case ba::MacroControl:
            target = QStringLiteral(" Local");
            break;
        case ba::Audio:
            target = (byteAt(step, 5) & 1) != 0 ? QString::fromUtf8("Linn DS\u00AE:")
                                                : QString::fromUtf8("Sonos\u00AE:");
            break;
        default:
            target = targetText(step);
            break;
    }
    return target + ba::actionText(action, ba::Editor::Macro);
}

}  // namespace

QString padMacroImage(const QString& image) {
    // The name goes before the length is made up, so that the first digit belongs to step 1. A
    // text of 700 digits then gets 68 zeros.
    QString padded = image.startsWith(kBoxName) ? image.mid(kBoxName.size()) : image;
    if (padded.size() < kImageDigits)
        padded.append(QString(kImageDigits - padded.size(), QLatin1Char('0')));
    padded.truncate(kImageDigits);
    return padded;
}

// Steps count from 1: step 3 starts at digit 24 * 2 = 48. A step beyond the end of a short image
// comes back as zeros.
QString stepDigits(const QString& image, int step) {
    return image.mid(kStepDigits * (step - 1), kStepDigits).leftJustified(kStepDigits, QLatin1Char('0'));
}

QString withStepDigits(const QString& image, int step, const QString& digits) {
    QString padded = padMacroImage(image);
    // The new digits are made exactly 24 long; any other length would shift all the steps behind
    // this one.
    padded.replace(kStepDigits * (step - 1), kStepDigits,
                   digits.left(kStepDigits).leftJustified(kStepDigits, QLatin1Char('0')));
    return padded;
}

QByteArray stepBytes(const QString& digits) {
    return hexImageBytes(digits, kStepBytes);
}

std::optional<QString> stepBoxRefusal(const StepFields& fields) {
    // With no option selected the step counts as an Instruction, as in encodeStep; the two must
    // agree, or boxes would be checked that are not encoded.
    const StepKind kind = fields.kindChosen ? fields.kind : StepKind::Instruction;
    // Stops at the first refused box, so the user is told about one box at a time, in the order
    // given.
    const auto first = [](std::initializer_list<std::pair<const char*, const QString*>> boxes) {
        for (const auto& [name, text] : boxes) {
            if (std::optional<QString> refusal = bridge_box::boxRefusal(QString::fromLatin1(name), *text))
                return refusal;
        }
        return std::optional<QString>();
    };
    if (kind == StepKind::PauseDelay)
        return first({{"Hours", &fields.hours}, {"Minutes", &fields.minutes}, {"Seconds", &fields.seconds}});
    if (kind == StepKind::Goto)
        return first({{"Macro Number", &fields.gotoMacro}, {"Macro Step", &fields.gotoStep}});
    return std::nullopt;
}

StepEncoding encodeStep(const StepFields& fields, QByteArrayView action, const ba::ActionChoice& actionChoice,
                        int actionCode) {
    // Starts with all bytes 0, so whatever a kind does not set is stored as zero and leaves no
    // trace of the step's former kind.
    std::array<int, kStepBytes> b{};
    bool failed = false;
    b[0] = fields.enabled ? kEnabled : 0;
    const StepKind kind = fields.kindChosen ? fields.kind : StepKind::Instruction;
    switch (kind) {
        case StepKind::PauseDelay: {
            b[0] += kPause;
            b[1] = (fields.pauseMacro ? 1 : 0) + (fields.timeout ? 2 : 0);
            // Added up in 64 bits and limited afterwards. The low byte is stored first: 1 h 2 min
            // 3 s is 3723 s, giving 139 and 14, since 14 * 256 + 139 = 3723. The limit of 65535 s
            // is 18:12:15.
            const qint64 seconds =
                boxNumber(fields.seconds) + 60 * boxNumber(fields.minutes) + 3600 * boxNumber(fields.hours);
            const int limited = int(std::clamp<qint64>(seconds, 0, kMaxPauseSeconds));
            b[2] = limited % 256;
            b[3] = limited / 256;
            break;
        }
        case StepKind::Goto:
            b[0] += kGoto;
            b[1] = fields.local ? kLocalFlag : 0;
            b[5] = int(std::clamp<qint64>(boxNumber(fields.gotoStep), 1, kStepCount));
            // The macro is stored counting from 0 but the step from 1: macro 60, step 32 gives
            // bytes 59 and 32. Numbers out of range go to the nearest end.
            b[4] = int(std::clamp<qint64>(boxNumber(fields.gotoMacro), 1, kMacroCount)) - 1;
            break;
        case StepKind::Special:
            b[0] += kSpecial;
            break;
        case StepKind::Instruction:
            for (int i = 0; i < ba::kActionSize; ++i)
                b[1 + i] = byteAt(action, i);
            // Macro Control runs on the bridge that holds the macro.
            if (b[4] == ba::MacroControl)
                b[1] |= kLocalFlag;
            // The digits are returned even when this is set, so the caller has to test it before
            // using them. Other kinds leave it false.
            failed = listLeftEmpty(actionChoice, actionCode);
            break;
    }
    QByteArray bytes(kStepBytes, '\0');
    for (int i = 0; i < kStepBytes; ++i)
        bytes[i] = char(b[i] & 0xFF);
    return {hexImageText(bytes), failed};
}

// The first matching flag wins: 36, which is 4 + 32, is a Goto.
StepKind kindOf(int flags) {
    if ((flags & kGoto) != 0)
        return StepKind::Goto;
    if ((flags & kPause) != 0)
        return StepKind::PauseDelay;
    if ((flags & kSpecial) != 0)
        return StepKind::Special;
    return StepKind::Instruction;
}

PauseTime pauseTime(int seconds) {
    // Reverses the sum in encodeStep: 3723 gives 01, 02 and 03. Hours need no wrap, as two bytes
    // hold at most 18 of them.
    return {twoDigits(seconds / 3600), twoDigits((seconds / 60) % 60), twoDigits(seconds % 60)};
}

StepFields decodeStep(QByteArrayView step, const StepFields& current) {
    const auto b = [&](int i) { return byteAt(step, i); };
    StepFields fields = current;
    fields.enabled = (b(0) & kEnabled) != 0;
    fields.kind = kindOf(b(0));
    fields.kindChosen = true;
    switch (fields.kind) {
        case StepKind::Goto:
            // Stored values out of range are shown as the nearest valid ones: step byte 0 becomes
            // 1, and macro byte 59 or more becomes 60.
            fields.gotoStep = sp(std::clamp(b(5), 1, kStepCount));
            fields.local = (b(1) & kLocalFlag) != 0;
            fields.gotoMacro = sp(b(4) > kMacroCount - 1 ? kMacroCount : b(4) + 1);
            break;
        case StepKind::PauseDelay: {
            fields.timeout = (b(1) & 2) != 0;
            fields.pauseMacro = (b(1) & 1) != 0;
            const PauseTime time = pauseTime(b(3) * 256 + b(2));
            fields.hours = time.hours;
            fields.minutes = time.minutes;
            fields.seconds = time.seconds;
            break;
        }
        case StepKind::Special:
        case StepKind::Instruction:
            break;
    }
    return fields;
}

QString stepListLine(int step, QByteArrayView bytes) {
    const auto b = [&](int i) { return byteAt(bytes, i); };
    QString text;
    // A step that is not enabled shows its state instead of its content: flags 2 give "Deleted",
    // flags 0 "Disabled".
    if ((b(0) & kEnabled) == 0) {
        text = (b(0) & kDeleted) != 0 ? QStringLiteral("Deleted") : QStringLiteral("Disabled");
    } else {
        switch (kindOf(b(0))) {
            case StepKind::Goto:
                text = (b(1) & kLocalFlag) != 0 ? QStringLiteral(" Goto Step ") + sp(b(5))
                                                : QStringLiteral(" Goto Macro ") + sp(b(4) + 1) +
                                                      QStringLiteral(" Step ") + sp(b(5));
                break;
            case StepKind::PauseDelay: {
                const int seconds = b(3) * 256 + b(2);
                // Bit 0 makes it a pause, and its seconds are shown only with the timeout bit.
                // Without bit 0 it is a delay, whose seconds are shown whatever bit 1 says.
                if ((b(1) & 1) != 0) {
                    text = QStringLiteral(" Pause");
                    if ((b(1) & 2) != 0)
                        text += QStringLiteral(" +Timeout ") + sp(seconds) + QLatin1Char('s');
                } else {
                    text = QStringLiteral(" Delay:") + sp(seconds);
                }
                break;
            }
            case StepKind::Special:
            case StepKind::Instruction:
                text = instructionText(bytes);
                break;
        }
    }
    return QStringLiteral("Step ") + sp(step) + QLatin1Char(' ') + text;
}

QStringList stepListLines(const QString& image) {
    QStringList lines;
    lines.reserve(kListLines);
    // Line index 0 is step 1; the two fixed lines follow the steps, so their indexes are 32 and
    // 33.
    for (int step = 1; step <= kStepCount; ++step)
        lines << stepListLine(step, stepBytes(stepDigits(image, step)));
    lines << kPauseFixedLine << kGotoFixedLine;
    return lines;
}

// Left as they are, such steps would look real: flags 0xFF read as an enabled Goto, and the list
// would show step 255.
QString clearErasedSteps(const QString& image) {
    QString cleared = image;
    const QString erased(kStepDigits, QLatin1Char('F'));
    // Moves by whole steps, so a run of "F" across two steps is not mistaken for an erased one.
    // Each replacement has the same length, which keeps the later offsets right. Only upper-case
    // digits match, the form hexImageText gives.
    for (int at = 0; at + kStepDigits <= cleared.size(); at += kStepDigits) {
        if (QStringView(cleared).mid(at, kStepDigits) == erased)
            cleared.replace(at, kStepDigits, QString(kStepDigits, QLatin1Char('0')));
    }
    return cleared;
}

bool isStepText(const QString& text) {
    return isHexDigits(text, kStepDigits);
}

}  // namespace kestal::bridge_macro
