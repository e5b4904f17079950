#pragma once
// Hex texts as an upload reads them: the map and link entries are read this way too, and the codecs that
// decode them need nothing else of an upload.
#include <QByteArray>
#include <QStringView>

namespace kestal {

// A hex text's bytes as an upload reads them: each pair up to its first character that is not a hex
// digit ("1G" gives 1, "G1" gives 0).
QByteArray lenientHexBytes(QStringView text);
// The first `count` bytes the same way, of `text` as if it were padded with "0" to 2 * `count` digits,
// written to `bytes` without making the padded text (a map is read an entry at a time).
void readLenientHexBytes(QStringView text, quint8* bytes, int count);

}  // namespace kestal
