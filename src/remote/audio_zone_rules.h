#pragma once
// The audio zones' option bits and the virtual buttons' ids, as the audio editor shows them and the
// gathering reads them.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

namespace kestal {

// ZoneStatus: bit 0 zone enabled, bits 1 to 8 sources 1 to 8 enabled, bit 9 "Copy From Zone 1", bit 10
// "Ignore Virtual Buttons".
inline constexpr int kZoneStatusBits = 11;
inline constexpr int kZoneEnabledBit = 1;
inline constexpr int kCopiesZone1Bit = 1 << 9;
inline constexpr int kIgnoresButtonsBit = 1 << 10;
inline constexpr int kZoneSources = 8;

// Virtual-button ids the remote knows; 72 marks a record added without an id.
inline constexpr int kLowestButtonId = 73;
inline constexpr int kHighestButtonId = 127;
inline constexpr int kNoButtonId = 72;
inline constexpr int kButtonIdEntries = kHighestButtonId - kLowestButtonId + 1;
// A key-map record withdrawn from every source.
inline constexpr int kWithdrawnSource = -1;

using ZoneStatusBoxes = std::array<bool, kZoneStatusBits>;

// Box i ticked when bit i of the status is set; none for a status that is no 16-bit number.
ZoneStatusBoxes zoneStatusBoxes(const QVariant& status);
// The status the boxes make: the sum of 2^i over the ticked boxes.
int zoneStatusOf(const ZoneStatusBoxes& boxes);

// The 55 entries of the id lists: the id, one blank, and its name ("73 Vol+", "83 ").
QStringList buttonIdEntries();
// The id of an entry position, 72 for none (-1).
int buttonIdOfEntry(int entry);
// The entry a stored id chooses: its position for 73 to 127, -1 (no entry) for 72, and nothing (leave
// the choice as it is) for any other id or a value that is no 16-bit number.
std::optional<int> buttonIdEntryOf(const QVariant& id);
// The entry a typed id text chooses: the entry it names or whose id it gives, else none (-1).
int buttonIdEntryOfText(const QString& text);

// A line of the virtual button list: "*", the id padded with blanks to three characters, " : ", the
// name ("*73  : Vol+"). An id that is no 16-bit number shows as blanks.
QString keyMapListEntry(const QVariant& id, const QString& name);

}  // namespace kestal
