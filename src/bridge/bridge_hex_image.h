#pragma once
// The project keeps a copy of each editable bridge area as text: two upper-case hex digits per byte,
// byte 0 first. Texts come from project files made elsewhere, so reading accepts any text: a shorter
// one is padded to the area's length, a longer one cut on the side it would be padded on, and a pair
// reads up to its first non-hex character (0 when it begins with one).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace kestal {

// Where a short text is padded: events, maps, macros and custom strings with "0" on the right (bytes
// 0 at the end), the holiday mask with "F" on the left (no room excluded at the start).
enum class HexImagePadding { ZerosRight, OnesLeft };

QString hexImageText(QByteArrayView bytes);
// `byteCount` bytes from the text.
QByteArray hexImageBytes(QStringView text, int byteCount,
                         HexImagePadding padding = HexImagePadding::ZerosRight);
// Whether a text (a pasted record) is exactly `digits` hex digits of either case.
bool isHexDigits(QStringView text, int digits);

}  // namespace kestal
