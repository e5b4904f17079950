// Feeds arbitrary text to the number reading and checks that its three readings agree: no number, a
// number and a number too large to hold are told apart the same way by every reader, and nothing is
// turned into 0 or into the largest value.
#include "common/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace kestal;

namespace {

void check(QStringView text, NumberBlanks blanks) {
    const NumberReading reading = readNumber(text, blanks);
    const double lenient = numericValue(text, blanks);
    switch (reading.kind) {
        case NumberKind::None:
            if (reading.value != 0 || lenient != 0)
                std::abort();
            break;
        case NumberKind::Number:
            if (!std::isfinite(reading.value) || lenient != reading.value)
                std::abort();
            break;
        case NumberKind::TooLarge:
            if (!std::isinf(lenient))
                std::abort();
            break;
    }
    for (const WholeRounding rounding :
         {WholeRounding::HalfEven, WholeRounding::TowardZero, WholeRounding::Down}) {
        const WholeNumberReading whole = readWholeNumber(text, rounding, blanks);
        if (whole.kind == NumberKind::None && reading.kind != NumberKind::None)
            std::abort();
        if (whole.isNumber()) {
            // A whole number is that number made whole: within one of it (within its precision when
            // the number is beyond what a double holds exactly).
            const double difference = std::fabs(double(whole.value) - reading.value);
            if (!reading.isNumber() || difference > 1 + std::fabs(reading.value) * 1e-15)
                std::abort();
        } else if (whole.value != 0) {
            std::abort();
        }
        if (whole.kind == NumberKind::TooLarge && reading.isNumber() && std::fabs(reading.value) < 9.2e18)
            std::abort();
    }
    // A text that is one number (its leading blanks ones the reading skips) holds a number.
    if (!text.isEmpty() && !text[0].isSpace() && isNumericText(text) && reading.kind == NumberKind::None)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    check(text, NumberBlanks::Leading);
    check(text, NumberBlanks::Anywhere);
    return 0;
}
