#include "block_reply.h"

namespace kestal {

namespace {

int hexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

}  // namespace

bool readReplyBytes(QStringView line, int prefixLength, int count, uint8_t* out) {
    if (prefixLength < 0 || count < 0 || line.size() != qsizetype(prefixLength) + 2 * qsizetype(count))
        return false;
    const QStringView data = line.mid(prefixLength);
    for (const QChar c : data) {
        if (hexDigitValue(c) < 0)
            return false;
    }
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(hexDigitValue(data[2 * i]) * 16 + hexDigitValue(data[2 * i + 1]));
    return true;
}

}  // namespace kestal
