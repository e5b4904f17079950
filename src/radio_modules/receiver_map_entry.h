#pragma once
// The mappings of a Nodix receiver-link unit: one MapData record each, and the four bytes of the unit's
// memory that one mapping entry takes. Entry n lies at 32 + 4n to 35 + 4n; the unit holds 24 entries.
#include <QString>
#include <QStringList>
#include <optional>

namespace kestal::radio {

inline constexpr int kReceiverMapEntries = 24;
inline constexpr int kReceiverMapFirstAddress = 32;
inline constexpr int kReceiverMapEntryBytes = 4;
// The control byte of an entry the unit must ignore.
inline constexpr int kUnusedReceiverEntry = 128;

// One MapData record as stored; a Null field has no value.
struct ReceiverMapRecord {
    qint64 rowId = 0;
    std::optional<int> receiverRoom;
    std::optional<int> receiverChannel;
    bool active = false;  // an empty Active is not active
    std::optional<int> room;
    std::optional<int> channel;
    std::optional<int> box;
    std::optional<int> circuit;  // BoxChannel, 1 to 8
    std::optional<int> profile;
    QString comment;
};

// A stored number as the record's box shows it: its digits, or nothing for Null.
QString fieldText(const std::optional<int>& value);

struct ReceiverMapEntry {
    int room = 0;
    int control = 0;
    int box = 0;
    int profile = 0;
};

// The unit's memory address of byte `offset` (0 to 3) of entry `entry`.
constexpr int receiverEntryAddress(int entry, int offset) {
    return kReceiverMapFirstAddress + kReceiverMapEntryBytes * entry + offset;
}

// The entry bytes of a record. The control byte adds 64 when active, the circuit's place within its
// group of four (16 each) and the channel; the profile byte has bit 7 set for circuits 5 to 8.
ReceiverMapEntry receiverMapEntry(const ReceiverMapRecord& record);

// The fields of a record that the unit cannot hold ("Room 300", "Profile -1"); empty when it can be
// uploaded. An inactive entry writes only its control byte, so only its channel must fit.
QStringList outOfRangeFields(const ReceiverMapRecord& record);

}  // namespace kestal::radio
