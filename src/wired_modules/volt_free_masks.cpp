/*
 * Converts an input mask between its three forms: the decimal text of the record, the ten boxes
 * and the bytes of an upload. The functions keep no state, and inputBitTable alone decides which
 * bit belongs to which input, so ticking and reading back agree.
 */
#include "volt_free_masks.h"

#include "common/number_text.h"
#include "wired_device_access.h"

#include <cmath>
#include <limits>

namespace kestal {

namespace {

constexpr int kEnableLowAddress = kInputEnableAddress + 1;
constexpr int kEnableHighAddress = kInputEnableAddress;
constexpr int kSecondMaskLowAddress = 10;
constexpr int kSecondMaskHighAddress = 9;

}  // namespace

// The key bits of a map entry.
const std::array<quint16, 17> inputBitTable = {0x0002, 0x0004, 0x0008, 0x0010, 0x0020,
                                               0x0200, 0x0400, 0x0800, 0x1000, 0x2000};

qint64 maskValue(const QString& text) {
    const double value = numericValue(text);
    // The finite test comes first because NaN passes both range comparisons. The range spans
    // signed and unsigned 32-bit numbers, so negative texts are accepted too.
    if (!std::isfinite(value) || value < std::numeric_limits<qint32>::min() ||
        value > std::numeric_limits<quint32>::max())
        return 0;
    return roundHalfEven(value);
}

InputBoxes boxesOfMask(qint64 mask) {
    InputBoxes boxes{};
    for (int i = 0; i < kVoltFreeInputs; ++i)
        boxes[i] = (mask & inputBitTable[i]) != 0;
    return boxes;
}

QString maskTextOf(const InputBoxes& boxes) {
    qint64 mask = 0;
    // Inputs A and F ticked give 2 + 512, the text 514.
    for (int i = 0; i < kVoltFreeInputs; ++i)
        if (boxes[i])
            mask += inputBitTable[i];
    return spacedNumber(mask);
}

QList<int> conflictingInputs(const InputBoxes& sources, const InputBoxes& enabled) {
    QList<int> inputs;
    for (int i = 0; i < kVoltFreeInputs; ++i)
        if (sources[i] && !enabled[i])
            inputs << i;
    return inputs;
}

QString inputLetter(int i) {
    return QString(QChar(u'A' + i));
}

QList<WiredWrite> inputMaskWrites(const QString& enableText) {
    const qint64 mask = maskValue(enableText);
    // For mask 514 (0x0202) both the low and the high byte are 2; higher bits of the mask are
    // dropped.
    return {{kEnableLowAddress, qint32(mask & 0xFF), 1, {}, {}, 0},
            {kEnableHighAddress, qint32((mask >> 8) & 0xFF), 1, {}, {}, 0},
            {kSecondMaskLowAddress, 0, 1, {}, {}, 0},
            {kSecondMaskHighAddress, 0, 1, {}, {}, 0}};
}

}  // namespace kestal
