#pragma once
// The bridge's room, channel and scene tables as "Get Room Data" builds them, and their encodings: the
// three name images of 256 records of 16 bytes and the level image of 256 records of 20 bytes that the
// upload writes. Names travel as Windows-1252 bytes.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <array>

namespace kestal {

// One room, channel or scene of the bridge.
struct BridgeNameEntry {
    // The room number's low 8 bits.
    quint8 room = 0;
    // 0x80 + attribute × 4 + the room number's bits 8 and 9: the first byte of the entry's record. The
    // attribute is the room type (4 an audio zone), the channel type, or the room's scene option.
    quint8 attributeByte = 0x80;
    // At most 28 characters for a room, 26 for a channel; a scene's name is not shortened.
    QString name;
    // The channel (channels) or scene 1 to 16 (scenes).
    qint16 number = 0;
    // Channels: the bridge level 0 to 255 of scene s at index s (1 to 16).
    std::array<quint8, 18> levels{};
};

// The tables hold at most 257 entries each; more are not kept.
inline constexpr int kBridgeTableCapacity = 257;
// Records of one name table, and the entries the channel and scene tables may upload.
inline constexpr int kBridgeNameRecords = 256;
inline constexpr int kBridgeUploadLimit = 255;
// Long names take a second record only while fewer entries than this are uploaded.
inline constexpr int kBridgeContinuationLimit = 128;
inline constexpr int kBridgeRoomNameLength = 28;
inline constexpr int kBridgeChannelNameLength = 26;
inline constexpr int kBridgeSceneNameLength = 12;

struct BridgeNameTables {
    QList<BridgeNameEntry> rooms;
    QList<BridgeNameEntry> channels;
    QList<BridgeNameEntry> scenes;
    // The rooms of table Rooms (the audio zones follow them in `rooms`).
    int lightingRooms = 0;
    // Channels that audio sources added, and the virtual buttons of the exported zones (counted only).
    int audioChannels = 0;
    int audioButtons = 0;

    int roomCount() const { return static_cast<int>(rooms.size()); }
    int channelCount() const { return static_cast<int>(channels.size()); }
    int sceneCount() const { return static_cast<int>(scenes.size()); }
    void clear() { *this = BridgeNameTables(); }
};

// The first byte of an entry's record for its attribute and full room number (0 to 1023).
quint8 bridgeAttributeByte(int attribute, int roomNumber);

// Every "<" and ">" becomes a blank and every "&" a "+", which the bridge's web pages cannot show.
QString sanitizeBridgeName(const QString& name);

// The name images. Each entry's name is sanitised and stored back; an image always has 256 records,
// those not written all zero. A room or channel name too long for one record takes a continuation record
// while fewer than 128 entries are written and records are free; records stop at 256.
QByteArray encodeRoomNames(QList<BridgeNameEntry>& rooms);
QByteArray encodeChannelNames(QList<BridgeNameEntry>& channels);
QByteArray encodeSceneNames(QList<BridgeNameEntry>& scenes);
// One 20-byte record per channel in table order; the bytes of no record are 0xFF.
QByteArray encodeLevels(const QList<BridgeNameEntry>& channels);

// The bridge level of a scene level in percent: p × 2.55 to the nearest whole, halves to even.
quint8 bridgeLevel(int percent);

// The hidden developer button "MK Data": entries 1 to 255 of each table filled with test data (entry 0
// as it was, empty when there was none).
void fillTestTables(BridgeNameTables& tables);

}  // namespace kestal
