#pragma once
// Reading the hex data text of a device's read reply.
#include <QStringView>
#include <cstdint>

namespace kestal {

// Takes `count` bytes from a reply line made of `prefixLength` leading characters, which are skipped,
// and then exactly 2 x count hex digits. Returns false, leaving `out` untouched, when the line has another
// length or a data character is not a hex digit.
bool readReplyBytes(QStringView line, int prefixLength, int count, uint8_t* out);

}  // namespace kestal
