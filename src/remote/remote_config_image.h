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

// The group number a box holds: its whole text a whole number 0 to 255 (text without a number is no
// group 0); nothing otherwise.
std::optional<quint8> groupNumberByte(const QString& numberText);
// The flags a box holds, as the record's byte carries them before bit 7 is dropped: a whole number 0 to
// 255, an empty box 0; nothing otherwise (flags are never masked into other flags).
std::optional<quint8> groupFlagsByte(const QString& flagsText);
// "Group number must be a whole number from 0 to 255."
QString groupNumberRefusal();
// "Group flags must be a whole number from 0 to 255, or left empty."
QString groupFlagsRefusal();

// What of a group the remote cannot hold: its number, its flags or member `member` (1 to 16).
struct GroupRefusal {
    enum class Box { None, Number, Flags, Member };
    Box box = Box::None;
    int member = 0;
    explicit operator bool() const { return box != Box::None; }
};
// The first box of a group that its byte cannot hold (groupNumberByte, groupFlagsByte, groupMemberByte).
GroupRefusal groupRefusal(const RemoteGroupBoxes& boxes);
// The record of a group: nothing when groupRefusal refuses it. The flags are sent AND 127; a missing
// member box is an empty slot.
std::optional<RemoteGroupRecord> remoteGroupRecord(const RemoteGroupBoxes& boxes);
// Places a group at `slot` (0 or 1) of a block.
void placeGroupRecord(remote_memory::Block& block, int slot, const RemoteGroupRecord& group);

}  // namespace kestal
