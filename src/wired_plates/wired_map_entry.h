#pragma once
// One 20-byte map entry of a wired device and the hex texts that carry a whole map (records, templates,
// the clipboard).
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

namespace kestal {

inline constexpr int kMapEntryBytes = 20;
inline constexpr int kMapEntryDigits = 40;

// Bit of button (and LED, and LED mask) n+1 in the trigger, LED and mask words; entries 10 to 16 are 0.
extern const std::array<quint16, 17> buttonBits;

class WiredMapEntry {
  public:
    // Flag bits of byte 9.
    static constexpr quint8 kDeleted = 0x80;
    static constexpr quint8 kEnabled = 0x40;

    // Two digits per byte read leniently: the leading hex digits of each pair count ("1G" 1, "G1" 0),
    // missing digits read "0" (a lone last digit "1" reads 0x10).
    static WiredMapEntry fromText(QStringView text);
    QString text() const;  // 40 upper-case digits

    quint8 byte(int i) const { return bytes_[i]; }
    void setByte(int i, int value) { bytes_[i] = static_cast<quint8>(value); }
    quint16 word(int i) const { return static_cast<quint16>(bytes_[i] << 8 | bytes_[i + 1]); }
    void setWord(int i, int value);

    quint16 trigger() const { return word(0); }
    quint8 pressTime() const { return bytes_[2]; }
    quint16 ledWord() const { return word(3); }
    quint16 ledMask() const { return word(5); }
    quint8 ledLevels() const { return bytes_[7]; }
    quint8 ledFadeTime() const { return bytes_[8]; }
    quint8 flags() const { return bytes_[9]; }
    bool isDeleted() const { return flags() & kDeleted; }
    bool isEnabled() const { return flags() & kEnabled; }
    int roomCode() const { return (bytes_[9] & 3) << 8 | bytes_[10]; }
    void setRoomCode(int code);
    quint8 channel() const { return bytes_[11]; }
    quint8 action() const { return bytes_[12]; }
    // Action data byte d1..d7 (bytes 13 to 19).
    quint8 data(int n) const { return bytes_[12 + n]; }
    void setData(int n, int value) { setByte(12 + n, value); }

    bool operator==(const WiredMapEntry&) const = default;

  private:
    std::array<quint8, kMapEntryBytes> bytes_{};
};

// Entry k of a map text lies at characters 40k to 40k+39.
namespace MapText {
QStringView entryText(QStringView map, int k);
WiredMapEntry entry(QStringView map, int k);
// The map with entry k replaced by the first 40 characters of `entryText` (padded with "0"); a map that
// ends before entry k is first padded with "F" (deleted entries) up to it.
QString withEntry(QStringView map, int k, QStringView entryText);
}  // namespace MapText

}  // namespace kestal
