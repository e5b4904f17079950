/*
 * Decodes the hex tail of a reply line in two passes: the whole tail is checked before the first
 * byte is stored, so a rejected line leaves no half-filled buffer.
 */
#include "block_reply.h"

#include "common/number_text.h"

namespace kestal {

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
