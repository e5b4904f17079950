/*
 * Turns setting texts into integers, option bits, switches and colours, and turns such values back
 * into text. Option bits go through integerSetting, so they are rounded and range-checked before
 * the mask picks the boxes. The colour functions cut and join the text by position, with the
 * slider array in the same blue, green, red order as the text. No function keeps state, and
 * unusable text gives zero, an empty result or nullopt.
 */
#include "reception_text.h"

#include "common/number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestal {

namespace {

constexpr quint32 kSystemColourBase = 0x80000000u;
constexpr int kColourTextLength = 11;
constexpr int kHexBoxLength = 6;

}  // namespace

int integerSetting(QStringView text) {
    const qint64 value = roundHalfEven(numericValue(text));
    // Out of range gives 0 rather than a wrapped value: 32768 does not become -32768.
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        return 0;
    return static_cast<int>(value);
}

int optionBoxes(QStringView text, int boxCount) {
    // Four boxes make the mask 15, so a setting of 21 gives 5, and -1 ticks all four.
    const int mask = (1 << boxCount) - 1;
    return integerSetting(text) & mask;
}

QString optionBitsText(int boxes) {
    return plainNumber(static_cast<qint64>(boxes));
}

bool isSwitchOn(QStringView text) {
    return text == QLatin1String("True");
}

QString switchText(bool on) {
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

ColourNumber colourNumber(QStringView text) {
    const double number = std::trunc(numericValue(text));
    // Negative numbers are the 32-bit form of the same value ("&H8000000F&" written signed).
    if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<quint32>::max())
        return {};
    // The step through qint64 keeps negative numbers defined: -2147483633 becomes 0x8000000F,
    // system colour 15.
    const auto value = static_cast<quint32>(static_cast<qint64>(number));
    if (value >= kSystemColourBase)
        return {.isSystem = true, .systemIndex = static_cast<int>(value - kSystemColourBase)};
    return plainColour(value);
}

quint32 colourValue(int red, int green, int blue) {
    return quint32(red & 0xFF) | quint32(green & 0xFF) << 8 | quint32(blue & 0xFF) << 16;
}

ColourNumber plainColour(quint32 value) {
    return {.red = int(value & 0xFF), .green = int(value >> 8 & 0xFF), .blue = int(value >> 16 & 0xFF)};
}

QString colourTextOfSliders(const SliderColour& sliders) {
    QString text = QStringLiteral("&H00");
    // Padding to two digits keeps the length at eleven, which slidersOfColourText demands: 10
    // becomes "0A".
    for (int value : sliders)
        text += QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return text + QLatin1Char('&');
}

std::optional<SliderColour> slidersOfColourText(QStringView colourText) {
    if (colourText.size() != kColourTextLength || !colourText.startsWith(QLatin1String("&H00")) ||
        !colourText.endsWith(u'&'))
        return std::nullopt;
    SliderColour sliders{};
    for (int i = 0; i < 3; ++i)
        sliders[i] = leadingHexValue(colourText.mid(4 + 2 * i, 2));
    return sliders;
}

QString hexBoxOfColourText(QStringView colourText) {
    return colourText.mid(4, kHexBoxLength).toString();
}

std::optional<QString> colourTextOfHexBox(QStringView currentColourText, QStringView hexBox) {
    const bool sixDigits =
        hexBox.size() == kHexBoxLength &&
        std::all_of(hexBox.begin(), hexBox.end(), [](QChar c) { return hexDigitValue(c) >= 0; });
    // A system colour is tested by value, not by its spelling.
    if (!sixDigits || colourNumber(currentColourText).isSystem)
        return std::nullopt;
    return QStringLiteral("&H00") + hexBox.toString() + QLatin1Char('&');
}

}  // namespace kestal
