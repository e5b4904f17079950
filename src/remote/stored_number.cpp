#include "stored_number.h"

#include "common/number_text.h"

#include <cmath>

namespace kestal {

namespace {

constexpr double kShortMin = -32768;
constexpr double kShortMax = 32767;

}  // namespace

std::optional<int> storedShort(const QVariant& value) {
    const double number = numericValue(value.toString());
    // Checked before rounding: a number far out of range must never reach a whole-number conversion.
    if (!std::isfinite(number) || number < kShortMin - 0.5 || number > kShortMax + 0.5)
        return std::nullopt;
    const qint64 rounded = roundHalfEven(number);
    if (rounded < kShortMin || rounded > kShortMax)
        return std::nullopt;
    return static_cast<int>(rounded);
}

}  // namespace kestal
