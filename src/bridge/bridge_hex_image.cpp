/*
 * Converts between bytes and hex text of two digits each, cutting or filling text to the requested
 * byte count.
 */
#include "bridge_hex_image.h"

#include "common/number_text.h"

#include <algorithm>

namespace kestal {

QString hexImageText(QByteArrayView bytes) {
    return hexText(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}

QByteArray hexImageBytes(QStringView text, int byteCount, HexImagePadding padding) {
    // A negative count is treated as zero and gives an empty result.
    const qsizetype digits = 2 * qsizetype(qMax(byteCount, 0));
    // A text padded on the left keeps its last digits, one padded on the right its first.
    QString padded =
        (padding == HexImagePadding::OnesLeft ? text.right(digits) : text.left(digits)).toString();
    // For two bytes, "1A" becomes "FF1A" with OnesLeft and "1A00" otherwise.
    if (padded.size() < digits) {
        if (padding == HexImagePadding::OnesLeft)
            padded.prepend(QString(digits - padded.size(), QLatin1Char('F')));
        else
            padded.append(QString(digits - padded.size(), QLatin1Char('0')));
    }
    QByteArray bytes(byteCount > 0 ? byteCount : 0, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(leadingHexValue(QStringView(padded).mid(2 * i, 2)));
    return bytes;
}

// Spaces, signs and prefixes fail; an empty text passes only when zero digits are asked for.
bool isHexDigits(QStringView text, int digits) {
    return text.size() == digits &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return hexDigitValue(c) >= 0; });
}

}  // namespace kestal
