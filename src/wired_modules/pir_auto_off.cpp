/*
 * Splits a stored number of seconds into the texts of three boxes, checks a box's text, and adds
 * the boxes up again.
 */
#include "pir_auto_off.h"

#include "common/number_text.h"

#include <algorithm>
#include <cmath>

namespace kestal::PirAutoOff {

namespace {

constexpr int kMaxMinutesOrSeconds = 59;
// 17:59:59 is 64799 seconds and fits under kPirMaxAutoOff; 18:59:59 would be 68399 and exceed it.
constexpr int kMaxHours = 17;

double typed(const BoxTexts& boxes, int box) {
    return numericValue(boxes[box]);
}

}  // namespace

BoxTexts boxesOf(const QString& totalText) {
    const double whole = std::trunc(std::fabs(numericValue(totalText)));
    // The cap is applied before the conversion to an integer. A total of 65535 gives 15 seconds,
    // 12 minutes and 18 hours.
    const qint64 total = qint64(std::min<double>(whole, kPirMaxAutoOff));
    return {plainNumber(total % 60), plainNumber(total / 60 % 60), plainNumber(total / 3600)};
}

BoxCheck checkBox(int box, const QString& text) {
    const double value = std::floor(numericValue(text));
    const int maximum = box == Hours ? kMaxHours : kMaxMinutesOrSeconds;
    // The negated form also refuses a NaN. Since the value was rounded down, 59.9 passes as 59 and
    // -0.5 is refused as -1.
    if (!(value >= 0 && value <= maximum))
        return {text, QStringLiteral("Number must be between 0 and %1.").arg(maximum)};
    return {box == Hours ? plainNumber(qint64(value)) : text, std::nullopt};
}

qint64 totalSeconds(const BoxTexts& boxes) {
    return roundHalfEven(typedSeconds(boxes));
}

double typedSeconds(const BoxTexts& boxes) {
    return typed(boxes, Seconds) + 60 * typed(boxes, Minutes) + 3600 * typed(boxes, Hours);
}

}  // namespace kestal::PirAutoOff
