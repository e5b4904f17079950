#pragma once
// The bridge's macros: 60 macros of 32 steps of 12 bytes, each kept in the project as 768 hex digits.
// Byte 0 of a step holds its flags (bit 0 enabled, bit 1 deleted, bit 2 Goto, bit 5 Pause/Delay, bit 6
// Special; a reader tests them in that order, none of them is an Instruction); an Instruction's bytes
// 1 to 11 are the shared action field. Here: the stored text's normalisation, the step editor's values
// and their encoding, the step list, and the pasted and downloaded texts.
#include "bridge_action.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestal::bridge_macro {

constexpr int kStepCount = 32;
constexpr int kStepBytes = 12;
constexpr int kStepDigits = kStepBytes * 2;
constexpr int kImageDigits = kStepCount * kStepDigits;  // 768
constexpr int kMacroCount = 60;
// The step list: 32 steps and the two lines of what the bridge does after the last one.
constexpr int kListLines = kStepCount + 2;
// The longest pause a step holds, in seconds.
constexpr int kMaxPauseSeconds = 65535;

// Delete and Delete All store this: a step marked deleted, everything else zero.
inline const QString deletedStepPattern = QStringLiteral("020000000000000000000000");

// The option buttons "Type", in their order.
enum class StepKind { Instruction = 0, PauseDelay = 1, Goto = 2, Special = 3 };

// The step editor's controls apart from the action editor; box texts are read as numbers on encoding.
struct StepFields {
    bool enabled = false;
    StepKind kind = StepKind::Instruction;
    bool kindChosen = true;  // an option of "Type" is selected
    bool pauseMacro = false;
    bool timeout = false;
    QString hours = QStringLiteral("00");
    QString minutes = QStringLiteral("00");
    QString seconds = QStringLiteral("00");
    bool local = false;  // Goto: Local, else Global
    QString gotoMacro;   // txtGotoNumber
    QString gotoStep;    // Text2
};

// The stored text made 768 digits long: the unbound box's name dropped from its start, then padded with
// "0" or cut.
QString padMacroImage(const QString& image);
// The 24 digits of step `step` (1..32) of a padded image, and the image with them replaced.
QString stepDigits(const QString& image, int step);
QString withStepDigits(const QString& image, int step, const QString& digits);
QByteArray stepBytes(const QString& digits);

struct StepEncoding {
    QString digits;       // 24 upper-case hex digits
    bool failed = false;  // a value did not fit its byte, which kept 0
};
// The refusal of a box the step's kind reads (the pause's hours, minutes and seconds; the Goto's macro
// and step) that holds no number (nothing, letters, "12abc") or one too large to hold; nothing when the
// step can be encoded.
std::optional<QString> stepBoxRefusal(const StepFields& fields);
// The step as the editor shows it. `action` is the action editor's field; `actionChoice` the lists it
// was built from, to tell a list left without a selection.
StepEncoding encodeStep(const StepFields& fields, QByteArrayView action,
                        const bridge_action::ActionChoice& actionChoice, int actionCode);

// The step's kind and the editor values its kind sets; the others keep what `current` holds. For an
// Instruction the caller decodes bytes 1 to 11 into the action editor.
StepFields decodeStep(QByteArrayView step, const StepFields& current = {});
// The kind a step's flags make: Goto before Pause/Delay before Special.
StepKind kindOf(int flags);

// A pause's length in seconds as the three boxes show it, two digits each.
struct PauseTime {
    QString hours;
    QString minutes;
    QString seconds;
};
PauseTime pauseTime(int seconds);

// The line of step `step` (1..32); room and channel names come from the project's lookup tables.
QString stepListLine(int step, QByteArrayView bytes);
// The 34 lines of a padded image.
QStringList stepListLines(const QString& image);

// A downloaded image with never-written steps (24 "F") turned into zeros.
QString clearErasedSteps(const QString& image);
// Pasted text must be exactly 24 hex digits (either case).
bool isStepText(const QString& text);

}  // namespace kestal::bridge_macro
