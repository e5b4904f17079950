#include "lenient_hex.h"

#include "common/number_text.h"

namespace kestal {

namespace {

// A pair's value as leadingHexValue reads it: its digits up to the first character that is not one. The
// characters are read through plain pointers: a map is read a pair at a time, and indexing a view checks
// its bounds at every character.
quint8 pairValue(char16_t high, char16_t low) {
    const int first = hexDigitValue(QChar(high));
    if (first < 0)
        return 0;
    const int second = hexDigitValue(QChar(low));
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
    for (int i = 0; i < count; ++i) {
        const qsizetype at = 2 * qsizetype(i);
        bytes[i] = pairValue(at < size ? digits[at] : u'0', at + 1 < size ? digits[at + 1] : u'0');
    }
}

}  // namespace kestal
