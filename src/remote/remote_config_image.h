#pragma once
// The hand-held remote's configuration as it lies in the remote's memory: the header block, which the
// upload reads and updates, and the room, channel, scene, group and virtual-button records it places
// into their slots. Names go as Windows-1252 bytes, cut to their field, the rest of the field 0.
#include "remote_config_lists.h"
#include "remote_memory_map.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace kestal {

// The start-up options of the configuration window: the chosen entry of each list.
struct RemoteStartUp {
    int mode = 0;     // 0 "Last Room", 1 "Specific Room"
    int room = 0;     // the entry is the room number
    int channel = 0;  // 0 all channels, else the channel
    int splash = 0;   // 0 "Default", 1 "Custom"
};

// Bytes 0 to 2 (house, start-up room and channel) and bit 0 of bytes 3 (1 "Last Room") and 5 (1 splash
// "Default") set from the choices; every other byte and bit stays as read from the remote.
void updateRemoteHeader(remote_memory::Block& header, quint8 house, const RemoteStartUp& startUp);

// A name field of `length` bytes: the name's Windows-1252 bytes, cut to the field, the rest 0.
QByteArray remoteNameField(const QString& name, int length);

// Records placed at `slot` (0 to 3) of a block. A channel or button without a name is sent as
// "Channel n" or "Button n", n being the low four bits of its code. Bytes a record leaves unset keep
// what the block holds (the upload starts every block unset).
void placeRoomRecord(remote_memory::Block& block, int slot, const RemoteRoomEntry& room);
void placeChannelRecord(remote_memory::Block& block, int slot, const RemoteItemEntry& channel);
void placeSceneRecord(remote_memory::Block& block, int slot, const RemoteItemEntry& scene);
void placeButtonRecord(remote_memory::Block& block, int slot, const RemoteItemEntry& button);

inline constexpr int kRemoteGroupMembers = 16;

// A group as the configuration window's boxes hold it: number, flags, name, and 16 member rooms.
struct RemoteGroupBoxes {
    QString number;
    QString flags;
    QString name;
    QStringList members;
};

struct RemoteGroupRecord {
    quint8 number = 0;
    // Bit 6 "Active"; bit 7 is never sent.
    quint8 flags = 0;
    std::array<quint8, kRemoteGroupMembers> members{};
    QString name;
};

// What of a group the remote cannot hold.
enum class GroupRefusal { None, Number, Flags };
// The group number must be a whole number 0 to 255 (text without a number is no group 0); the flags a
// number 0 to 255 (an empty box is 0), as the record's byte carries them.
GroupRefusal groupRefusal(const RemoteGroupBoxes& boxes);
// The record of a group: nothing when groupRefusal refuses it. A member that is no room 0 to 254 (or no
// number) is sent as 255 (an empty slot, as the window shows it); the flags are sent AND 127. A missing
// member box is empty.
std::optional<RemoteGroupRecord> remoteGroupRecord(const RemoteGroupBoxes& boxes);
// Places a group at `slot` (0 or 1) of a block.
void placeGroupRecord(remote_memory::Block& block, int slot, const RemoteGroupRecord& group);

}  // namespace kestal
