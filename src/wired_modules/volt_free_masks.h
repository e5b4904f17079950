#pragma once
// The input-enable and input-invert masks of a volt-free module: ten inputs A to J on the key bits of a
// map entry (A to E bits 1-5, F to J bits 9-13), kept in the record as decimal text.
#include "upload_plan.h"

#include <QList>
#include <QString>
#include <array>

namespace kestal {

inline constexpr int kVoltFreeInputs = 10;
using InputBoxes = std::array<bool, kVoltFreeInputs>;

// The bit of input i (0 to 9); entries 10 to 16 are 0.
extern const std::array<quint16, 17> inputBitTable;

// A mask text as the module reads it: a leading decimal number or "&H" and hex digits, to the nearest
// whole number (halves to even); any other text, or a number beyond 32 bits, gives 0.
qint64 maskValue(const QString& text);
// The boxes a mask ticks: bits outside the inputs tick none.
InputBoxes boxesOfMask(qint64 mask);
// The mask text of ticked boxes: the sum of their bits, blank-led.
QString maskTextOf(const InputBoxes& boxes);

// The inputs (in order) an entry names as sources although they are disabled.
QList<int> conflictingInputs(const InputBoxes& sources, const InputBoxes& enabled);
// The letter of input i.
QString inputLetter(int i);

// What an upload writes of the enable mask, after the name: its low byte to 8, its high byte to 7,
// then 0 to 10 and 0 to 9.
QList<WiredWrite> inputMaskWrites(const QString& enableText);

}  // namespace kestal
