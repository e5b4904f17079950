/*
 * Builds the records of the bridge's name and level images, with the attribute bytes, cleaned
 * names and test entries that go into them. The three name encoders share encodeNames and differ
 * only in the NameLayout they pass: it cleans each name in the caller's table, then writes it as
 * one or two records. encodeLevels takes its records straight from the channel list.
 */
#include "bridge_name_tables.h"

#include "bridge_memory_map.h"
#include "common/number_text.h"
#include "common/windows1252.h"
#include "rooms/rooms_row_codec.h"

#include <algorithm>

namespace kestal {

namespace {

using bridge_memory::kLevelRecordBytes;
using bridge_memory::kLevelRecords;
using bridge_memory::kNameRecordBytes;

// The top two bits of a record's first byte tell its kind: 10 opens an entry, 11 continues the one
// before it.
constexpr quint8 kFirstRecordMark = 0x80;
constexpr quint8 kContinuationMark = 0xC0;
constexpr int kRoomBitsShift = 8;
constexpr int kRoomRecordCharacters = 14;
constexpr int kChannelRecordCharacters = 13;
constexpr quint8 kNoLevel = 0xFF;
constexpr int kScenes = 16;

// Where a name's characters begin in a record: after the room byte for a room, after the number byte
// for a channel or a scene.
struct NameLayout {
    int firstCharacter;
    int characters;  // in one record
    int longest;     // in the first and a continuation record; 0 when there is none
    bool hasNumber;
};

// Leading bytes and characters fill the 16 bytes for rooms (2 + 14) and channels (3 + 13); a scene
// record (3 + 12) leaves byte 15 zero.
constexpr NameLayout kRoomLayout{2, kRoomRecordCharacters, kBridgeRoomNameLength, false};
constexpr NameLayout kChannelLayout{3, kChannelRecordCharacters, kBridgeChannelNameLength, true};
constexpr NameLayout kSceneLayout{3, kBridgeSceneNameLength, 0, true};

// The record's bytes must still be zero: a short name is padded only by what the image already
// holds, and a full one gets no terminator.
void writeRecord(QByteArray& image, int record, quint8 first, const BridgeNameEntry& entry,
                 const NameLayout& layout, const QByteArray& characters) {
    char* bytes = image.data() + record * kNameRecordBytes;
    bytes[0] = static_cast<char>(first);
    bytes[1] = static_cast<char>(entry.room);
    if (layout.hasNumber)
        bytes[2] = static_cast<char>(entry.number);
    std::copy_n(characters.constData(), std::min<qsizetype>(characters.size(), layout.characters),
                bytes + layout.firstCharacter);
}

QByteArray encodeNames(QList<BridgeNameEntry>& entries, const NameLayout& layout) {
    QByteArray image(bridge_memory::kNameRecords * kNameRecordBytes, '\0');
    const int count = static_cast<int>(entries.size());
    int free = bridge_memory::kNameRecords - count;
    int record = 0;
    for (BridgeNameEntry& entry : entries) {
        if (record >= bridge_memory::kNameRecords)
            break;
        entry.name = sanitizeBridgeName(entry.name);
        const QByteArray name = toWindows1252(entry.name);
        writeRecord(image, record++, entry.attributeByte, entry, layout, name.left(layout.characters));
        const bool continues = layout.longest > 0 && name.size() > layout.characters;
        // A 20-byte room name takes two records, 14 bytes and then 6; bytes past 28 are dropped.
        // The continuation must directly follow its first record, because decodeNameRecords joins
        // it to the entry last opened.
        if (continues && count < kBridgeContinuationLimit && free > 0 &&
            record < bridge_memory::kNameRecords) {
            writeRecord(image, record++, entry.attributeByte | kContinuationMark, entry, layout,
                        name.mid(layout.characters, layout.longest - layout.characters));
            --free;
        }
    }
    return image;
}

}  // namespace

// Attribute 4 in room 300 gives 0x80 + 16 + 1 = 0x91; the remaining 44 goes into the entry's room
// byte. The masks keep larger values out of neighbouring bits.
quint8 bridgeAttributeByte(int attribute, int roomNumber) {
    return static_cast<quint8>(kFirstRecordMark + (attribute & 15) * 4 +
                               ((roomNumber >> kRoomBitsShift) & 3));
}

QString sanitizeBridgeName(const QString& name) {
    QString sanitized = name;
    sanitized.replace(QLatin1Char('<'), QLatin1Char(' '));
    sanitized.replace(QLatin1Char('>'), QLatin1Char(' '));
    sanitized.replace(QLatin1Char('&'), QLatin1Char('+'));
    return sanitized;
}

QByteArray encodeRoomNames(QList<BridgeNameEntry>& rooms) {
    return encodeNames(rooms, kRoomLayout);
}

QByteArray encodeChannelNames(QList<BridgeNameEntry>& channels) {
    return encodeNames(channels, kChannelLayout);
}

QByteArray encodeSceneNames(QList<BridgeNameEntry>& scenes) {
    return encodeNames(scenes, kSceneLayout);
}

// Levels 1 to 16 land in bytes 3 to 18. A record without a channel begins with 0xFF, whose top
// bits are 11, so decodeLevelRecords passes over it. Channels past the 256th are left out.
QByteArray encodeLevels(const QList<BridgeNameEntry>& channels) {
    QByteArray image(bridge_memory::kLevels.bytes(), static_cast<char>(kNoLevel));
    const int count = std::min<int>(static_cast<int>(channels.size()), kLevelRecords);
    for (int i = 0; i < count; ++i) {
        const BridgeNameEntry& entry = channels[i];
        char* bytes = image.data() + i * kLevelRecordBytes;
        // The room bits of the channel's own record, without its type.
        bytes[0] = static_cast<char>(kFirstRecordMark + (entry.attributeByte & 3));
        bytes[1] = static_cast<char>(entry.room);
        bytes[2] = static_cast<char>(entry.number);
        for (int s = 1; s <= kScenes; ++s)
            bytes[2 + s] = static_cast<char>(entry.levels[s]);
        bytes[kLevelRecordBytes - 1] = static_cast<char>(kNoLevel);
    }
    return image;
}

quint8 bridgeLevel(int percent) {
    // Without the clamp the cast would wrap, turning 256 into 0.
    return static_cast<quint8>(std::clamp(rooms::sceneLevelModuleValue(percent), 0, 255));
}

// Each table ends with 255 entries: the old first one, copied before the table is cleared, and 254
// made ones. With that many entries encodeNames writes no continuation records.
void fillTestTables(BridgeNameTables& tables) {
    for (QList<BridgeNameEntry>* table : {&tables.rooms, &tables.channels, &tables.scenes}) {
        const BridgeNameEntry first = table->isEmpty() ? BridgeNameEntry() : table->first();
        table->clear();
        table->append(first);
        for (int i = 1; i < kBridgeUploadLimit; ++i) {
            BridgeNameEntry entry;
            entry.room = static_cast<quint8>(i);
            entry.attributeByte = static_cast<quint8>(kFirstRecordMark + (i % 4) * 4);
            entry.name = (table == &tables.scenes ? QStringLiteral("Scene ") : QStringLiteral("Room ")) +
                         plainNumber(qint64(i));
            entry.number = 1;
            table->append(entry);
        }
    }
}

}  // namespace kestal
