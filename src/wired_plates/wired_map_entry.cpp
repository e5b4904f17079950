/*
 * Reads, changes and writes map entries held as hex text. WiredMapEntry decodes 40 digits into 20
 * bytes, and the MapText functions cut an entry out of a whole map or put one back.
 */
#include "wired_map_entry.h"

#include "common/number_text.h"
#include "lenient_hex.h"

#include <algorithm>

namespace kestal {

// Bits 6 to 8 are skipped: button 6, at index 5, is 0x0200.
const std::array<quint16, 17> buttonBits = {0x0002, 0x0004, 0x0008, 0x0010, 0x0020,
                                            0x0200, 0x0400, 0x0800, 0x1000, 0x2000};

WiredMapEntry WiredMapEntry::fromText(QStringView text) {
    WiredMapEntry entry;
    readLenientHexBytes(text, entry.bytes_.data(), kMapEntryBytes);
    return entry;
}

QString WiredMapEntry::text() const {
    return hexText(bytes_.data(), kMapEntryBytes);
}

void WiredMapEntry::setWord(int i, int value) {
    bytes_[i] = static_cast<quint8>(value >> 8);
    bytes_[i + 1] = static_cast<quint8>(value);
}

// The upper six bits of byte 9 hold the flags and are kept: code 0x2A5 on 0x40 gives 0x42 and
// 0xA5.
void WiredMapEntry::setRoomCode(int code) {
    bytes_[9] = static_cast<quint8>((bytes_[9] & ~3) | ((code >> 8) & 3));
    bytes_[10] = static_cast<quint8>(code);
}

namespace MapText {

QStringView entryText(QStringView map, int k) {
    const qsizetype from = qsizetype(k) * kMapEntryDigits;
    if (k < 0 || from >= map.size())
        return {};
    return map.mid(from, kMapEntryDigits);
}

WiredMapEntry entry(QStringView map, int k) {
    return WiredMapEntry::fromText(entryText(map, k));
}

QString withEntry(QStringView map, int k, QStringView entryText) {
    QString result = map.toString();
    const qsizetype from = qsizetype(k) * kMapEntryDigits;
    // A 40-digit map and k = 2 get 40 digits of F first; the replace then starts at the end and
    // appends.
    if (result.size() < from)
        result.append(QString(from - result.size(), QLatin1Char('F')));
    QString entry = entryText.left(kMapEntryDigits).toString();
    entry.append(QString(kMapEntryDigits - entry.size(), QLatin1Char('0')));
    result.replace(from, kMapEntryDigits, entry);
    return result;
}

}  // namespace MapText

}  // namespace kestal
