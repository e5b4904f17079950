#include "lenient_hex.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kestal {

namespace {

// Every character's entry: 16 plus its value for a hex digit, 0 for any other character. A map is read
// two digits per byte, every entry of it each time a list is made, so a pair is read with look-ups and
// arithmetic alone: the table covers every character, and no comparison is left to make (under the
// fuzzer's instrumentation each comparison is a call of its own).
constexpr unsigned kDigitFlag = 16;
constexpr std::array<uint8_t, 0x10000> kHexDigits = [] {
    std::array<uint8_t, 0x10000> digits{};
    for (int c = '0'; c <= '9'; ++c)
        digits[c] = uint8_t(kDigitFlag + c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        digits[c] = uint8_t(kDigitFlag + c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c)
        digits[c] = uint8_t(kDigitFlag + c - 'a' + 10);
    return digits;
}();

// A pair's value as leadingHexValue reads it: its digits up to the first character that is not one. The
// characters are read through plain pointers: indexing a view checks its bounds at every character.
quint8 pairValue(char16_t high, char16_t low) {
    const unsigned first = kHexDigits[high];
    const unsigned second = kHexDigits[low];
    const unsigned highIsDigit = first / kDigitFlag;  // 1 or 0
    const unsigned lowIsDigit = second / kDigitFlag;
    // A lone high digit is the value; a second digit makes it the high one of two.
    const unsigned value = (first % kDigitFlag) * (1 + 15 * lowIsDigit) + second % kDigitFlag;
    return static_cast<quint8>(highIsDigit * value);
}

}  // namespace

QByteArray lenientHexBytes(QStringView text) {
    QByteArray bytes(text.size() / 2, Qt::Uninitialized);
    const char16_t* digits = text.utf16();
    char* out = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = static_cast<char>(pairValue(digits[2 * i], digits[2 * i + 1]));
    return bytes;
}

void readLenientHexBytes(QStringView text, quint8* bytes, int count) {
    const char16_t* digits = text.utf16();
    const qsizetype size = text.size();
    // The pairs the text holds whole, then a lone last digit, then the padding.
    const int whole = int(std::min<qsizetype>(count, size / 2));
    for (int i = 0; i < whole; ++i)
        bytes[i] = pairValue(digits[2 * i], digits[2 * i + 1]);
    for (int i = whole; i < count; ++i)
        bytes[i] = pairValue(2 * qsizetype(i) < size ? digits[2 * i] : u'0', u'0');
}

}  // namespace kestal
