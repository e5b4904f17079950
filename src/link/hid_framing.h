#pragma once
// Framing of text into the 8-byte output reports of the USB-HID interface.
#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <vector>

namespace kestal {

using HidReport = std::array<uint8_t, 8>;

// Byte 0 is 16 * n + 4 for the n (1 to 7) characters in bytes 1 to n. One buffer serves the whole
// text, so bytes after n still hold the previous report's characters (zero in the first report): the
// interface ignores them, and sending them unchanged keeps the reports identical to what it expects.
std::vector<HidReport> hidTextReports(QByteArrayView text);

// The control report {5, value, 0, 0, 0, 0, 0, 0}: 32 starts the interface, 0 stops it.
HidReport hidControlReport(uint8_t value);

}  // namespace kestal
