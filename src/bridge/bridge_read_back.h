#pragma once
// "Read Room Data" and "Read Scene Levels": the bridge's name and level tables read back and merged into
// table Rooms. The decoders take any memory image (a bridge set up elsewhere holds anything); the merge
// runs only once every block was read, in one transaction, so a failed read changes nothing.
#include "bridge_area_transfer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace kestal {

enum class BridgeNameKind { Room, Channel, Scene };

// One entry of a name table as the bridge holds it.
struct BridgeReadName {
    int room = 0;       // 0 to 1023
    int number = 0;     // channel or scene; 0 for a room
    int attribute = 0;  // 0 to 15
    QString name;
};

// The entries of a 4096-byte name image, continuations joined to their entry (a continuation of another
// room, or of another channel or scene, is skipped). Name bytes below 32 are skipped wherever they are.
QList<BridgeReadName> decodeNameRecords(QByteArrayView image, BridgeNameKind kind);

// One record of the level table: levels[s] is scene s (1 to 16), 0 to 255.
struct BridgeLevelRecord {
    int room = 0;
    int channel = 0;
    std::array<quint8, 17> levels{};
};

// The records of a 5120-byte level image.
QList<BridgeLevelRecord> decodeLevelRecords(QByteArrayView image);

struct NameMergeCounts {
    int addedRooms = 0;
    int updatedChannels = 0;
    int updatedScenes = 0;
};

// Merges the read names into table Rooms: a room that is missing is added with its name and type; a
// channel description or scene name is replaced by the bridge's unless it is empty or the stored text
// already begins with it (as stored or as the upload made it: sanitised and in Windows-1252). Channels
// outside 1 to 15 and scenes outside 1 to 16 are skipped. Nothing with the engine's error text when the
// table could not be written (nothing changed then).
std::optional<NameMergeCounts> mergeBridgeNames(const QString& databasePath,
                                                const QList<BridgeReadName>& rooms,
                                                const QList<BridgeReadName>& channels,
                                                const QList<BridgeReadName>& scenes,
                                                QString* error = nullptr);

// Stores one channel's levels of scenes 1 to 16 (levels[s]) in the room's dimvals fields; returns how
// many fields changed. Rooms 1 to 999 and channels 1 to 15 only; 0 for a room that is not in the table.
int updateDimvals(const QString& databasePath, int room, int channel, const std::array<quint8, 17>& levels);

// The result lines of the two read-backs.
QString nameMergeResultText(const NameMergeCounts& counts);
QString levelUpdateResultText(int updated);
// The progress line while area blocks are read: "Reading Room Data ( 50%)" and the like.
QString nameReadingText(BridgeNameKind kind, int blockIndex);
QString levelReadingText(int blockIndex);

}  // namespace kestal
