#include "lenient_hex.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kestal {

namespace {

// Each ASCII character's value as a hex digit, -1 for any other character. A map is read two digits per
// byte, every entry of it each time a list is made: one look-up costs less than comparing the character
// with each range of digits.
constexpr std::array<int8_t, 128> kHexDigits = [] {
    std::array<int8_t, 128> digits{};
    for (int c = 0; c < 128; ++c) {
        if (c >= '0' && c <= '9')
            digits[c] = int8_t(c - '0');
        else if (c >= 'A' && c <= 'F')
            digits[c] = int8_t(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digits[c] = int8_t(c - 'a' + 10);
        else
            digits[c] = -1;
    }
    return digits;
}();

int hexDigit(char16_t c) {
    return c < kHexDigits.size() ? kHexDigits[c] : -1;
}

// A pair's value as leadingHexValue reads it: its digits up to the first character that is not one. The
// characters are read through plain pointers: indexing a view checks its bounds at every character.
quint8 pairValue(char16_t high, char16_t low) {
    const int first = hexDigit(high);
    if (first < 0)
        return 0;
    const int second = hexDigit(low);
    return static_cast<quint8>(second < 0 ? first : first * 16 + second);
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
