#pragma once
// One step of a time-clock macro: four bytes, kept in the project as 8 hex digits (byte 0 first), and
// the values of the step editor that stand for them. Byte 0 holds the flags (bit 0 enabled, bit 1 an
// empty slot, bit 2 Goto, bit 5 Pause/Delay, bit 6 Special; else an Instruction); bytes 1 to 3 depend on
// the kind. The editor's texts are read leniently (blanks anywhere ignored, halves rounded to even).
#include "common/macro_step_texts.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace kestal {

using MacroStepBytes = std::array<uint8_t, 4>;

inline constexpr int kMacroSteps = 32;
inline constexpr int kStepDigits = 8;
// Steps 1 to 16 are one text of the row, 17 to 32 the other.
inline constexpr int kStepsPerHalf = 16;
inline constexpr int kMacroHalfDigits = kStepsPerHalf * kStepDigits;
// The step list: 32 steps, then the two lines of what the clock does after the last one.
inline constexpr int kStepListLines = kMacroSteps + 2;

// The order of the option buttons "Type".
enum class StepKind { Instruction = 0, PauseDelay = 1, Goto = 2, Special = 3 };
// The option buttons of the instruction's command: SC1 to SC4, OFF, Level, Fade Up, Fade Down, Fade Stop.
enum StepCommand {
    kCommandSc1 = 0,
    kCommandOff = 4,
    kCommandLevel = 5,
    kCommandFadeUp = 6,
    kCommandFadeDown = 7,
    kCommandFadeStop = 8,
    kCommandCount = 9
};
// The entries of the special-command list.
enum SpecialCommand { kSpecialHoliday = 0, kSpecialBeep = 1, kSpecialEventControl = 2, kSpecialCount = 3 };
inline constexpr int kChannelChoices = 16;  // "ALL", "1" ... "15"

// The editor's values of one step. A choice of -1 (or no kind) is a list or option group with nothing
// chosen.
struct MacroStepFields {
    bool enabled = false;
    std::optional<StepKind> kind;
    QString room;
    int channel = 0;
    QString channelText = QStringLiteral("ALL");
    int command = -1;
    QString level;
    bool local = false;  // goto scope: Local, else Global
    QString target;
    bool pause = false;
    bool timeout = false;
    QString hours;
    QString minutes;
    QString seconds;
    int special = kSpecialHoliday;
    int action = 0;  // the second list: Stop/Start, the beep's length, Enable/Disable
    int third = -1;  // the third list: the beep's pitch, "All Events" or a room
};

// The entries of the second and third lists for a special command (-1: none chosen). An empty third
// list means the command hides it and keeps its entries.
QStringList specialActionEntries(int special);
QStringList specialThirdEntries(int special);
// The caption of the second and third lists' labels ("Action" or "Length"; "Pitch", "Events in" or
// none when the third list is hidden).
QString specialActionCaption(int special);
QString specialThirdCaption(int special);
// Chooses a special command as the list's click does: a different command refills the second list
// (and the third, when the command shows it) and selects their first choices.
void chooseSpecial(MacroStepFields& fields, int special);

// The value of an editor text: blanks anywhere ignored, leading number only.
double stepTextValue(const QString& text);
// The channel the encoder uses: the choice, or the channel box's number when nothing is chosen.
int encodedChannel(const MacroStepFields& fields);

// Level percent to byte (L × 2.55 + 0.5, halves to even) and back (integer part of b / 2.55). This
// differs on purpose from an event's level, which takes the integer part of L × 2.55.
qint64 macroLevelByte(double percent);
int macroLevelPercent(uint8_t byte);

struct StepEncoding {
    QString digits;  // always 8 upper-case hex digits
    int errors = 0;  // bytes that did not fit and were written as 0
};
StepEncoding encodeStep(const MacroStepFields& fields);
// Encodes and reports each byte that does not fit ("Error in saveOpts routine. ..."), once per byte.
StepEncoding saveOpts(const MacroStepFields& fields);

// The four bytes of a step text: its leading hex digits (at most 8, reading stops at any other
// character) as a number written with 8 digits, so "41G00000" gives 00 00 00 41.
MacroStepBytes stepBufferBytes(const QString& buffer);
// Fills the editor values from the step text. Fields the step's kind does not use, and codes the editor
// does not know, keep their values.
void loadStep(const QString& buffer, MacroStepFields& fields);

// The step list's line for step `number` (1 to 32).
QString describeStep(int number, const MacroStepBytes& bytes);
// A row's text made 128 digits long: shorter ones padded with "0"; a longer one is kept.
QString paddedMacroHalf(const QString& text);
// The bytes of step `step` (0 to 31) of the two texts (already padded); a pair that does not start with
// a hex digit reads as 0.
MacroStepBytes macroStepBytes(const QString& data1, const QString& data2, int step);
// The 8 digits of step `step` (0 to 31) of the padded texts.
QString macroStepDigits(const QString& data1, const QString& data2, int step);
// The 34 lines of the step list for two padded texts.
QStringList macroStepLines(const QString& data1, const QString& data2);

}  // namespace kestal
