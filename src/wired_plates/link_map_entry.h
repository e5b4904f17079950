#pragma once
// The link unit's map: 32 entries of 8 bytes, each tying a source room and channel to a box and circuit
// of the unit, kept as 16 hex digits per entry. Also the entry list's lines and the map text edits the
// link window makes.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

namespace kestal {

inline constexpr int kLinkEntryBytes = 8;
inline constexpr int kLinkEntryDigits = 2 * kLinkEntryBytes;
inline constexpr int kLinkMapEntries = 32;
inline constexpr int kLinkMapBytes = kLinkMapEntries * kLinkEntryBytes;
inline constexpr int kLinkMapDigits = 2 * kLinkMapBytes;
inline constexpr int kLinkRoomCount = 1024;
inline constexpr int kLinkChannelCount = 256;  // "<Select Channel>" and channels 1 to 255
inline constexpr int kLinkBoxCount = 16;
inline constexpr int kLinkCircuitCount = 8;

// An empty entry (all bytes 0xFF), and the entry the editor starts from in its place.
inline const QString kEmptyLinkEntry = QStringLiteral("FFFFFFFFFFFFFFFF");
inline const QString kStartingLinkEntry = QStringLiteral("0004010000000000");

struct LinkMapEntry {
    std::array<uint8_t, kLinkEntryBytes> bytes{};

    // Reads up to 16 digits; each pair as far as its hex digits go, missing digits as 0.
    static LinkMapEntry fromText(QStringView digits);
    // Byte 0 = 0x40 when enabled plus the room's bits 8-9, byte 1 = room bits 0-7, then channel, box and
    // circuit index (0 to 7); the rest 0. Each value is taken modulo 256.
    static LinkMapEntry encode(bool enabled, int room, int channel, int box, int circuitIndex);

    // Only the state 01 in bits 7-6 of byte 0 is enabled.
    bool enabled() const { return (bytes[0] & 0xC0) == 0x40; }
    int room() const { return (bytes[0] & 0x03) * 256 + bytes[1]; }
    int channel() const { return bytes[2]; }
    int box() const { return bytes[3]; }
    int circuitIndex() const { return bytes[4]; }
    QString text() const;
};

// The number of entries a map text lists: its length / 16, a half rounding to the even neighbour.
int linkEntryCount(QStringView map);
// The k-th entry (from 0) of a map text; a short last group reads its missing digits as 0.
LinkMapEntry linkEntryAt(QStringView map, int k);
// What choosing entry k puts into the editor: the entry's 16 digits, or the starting entry for an
// empty one.
QString linkEntryForEditor(QStringView map, int k);

// One line of the entry list (entry `number` from 1), with room and channel names from the room map.
QString linkEntryLine(int number, const LinkMapEntry& entry);
QStringList linkEntryLines(QStringView map);

// A room or channel name as a list label: "[name]" (a name over 14 characters cut to 12 and ".."),
// or nothing for an empty name.
QString linkNameLabel(const QString& name);

// The list position a combo box's typed text selects: its whole text is one whole number 0 to count - 1;
// for the circuit list (`fromOne`), 1 to count, less 1. Nothing for anything else ("12abc", "4.5", an
// emptied box, a number past the list), which the editor refuses rather than take another item.
std::optional<int> typedListPosition(QStringView text, int count, bool fromOne = false);

// Map text edits. Add appends when the map holds fewer than 32 entries' digits (false otherwise);
// Save writes over entry k; Delete removes entry k, the later ones moving up.
bool appendLinkEntry(QString& map, const QString& entry);
void replaceLinkEntry(QString& map, int k, const QString& entry);
void removeLinkEntry(QString& map, int k);

// The 256 map bytes an upload sends: digit pairs 1 to 256 read as hex, a missing pair as 0.
QByteArray linkMapBytes(QStringView map);

}  // namespace kestal
