/*
 * Turns the gathered entries, the start-up choices and a group's text boxes into the bytes the
 * remote stores. Each place function works out where its slot starts in the block and writes the
 * fields there; room, channel and scene records share one layout, while button and group records
 * have their own. Group text is checked before it is converted: groupRefusal finds the first box
 * that does not fit, and remoteGroupRecord builds a record only when there is none.
 */
#include "remote_config_image.h"

#include "common/number_text.h"
#include "common/windows1252.h"
#include "group_rules.h"

#include <algorithm>

namespace kestal {

namespace {

using remote_memory::Block;

// Behind the room and code bytes this fills bytes 2 to 15 of a record; a button name, 10 bytes
// from offset 6, ends at the same byte.
constexpr int kRecordNameLength = 14;
constexpr int kButtonNameLength = 10;
constexpr int kButtonNameOffset = 6;
// Number, flags and 16 members take bytes 0 to 17, so the name starts at 18.
constexpr int kGroupNameOffset = 18;
constexpr quint8 kStartUpModeBit = 1;
constexpr quint8 kSplashBit = 1;
constexpr int kStartUpModeByte = 3;
constexpr int kSplashByte = 5;
constexpr int kCodeNumberMask = 15;
// All bits but bit 7: flags 200 go out as 72.
constexpr int kGroupFlagsSent = 127;

void setBit(quint8& byte, quint8 bit, bool set) {
    byte = set ? quint8(byte | bit) : quint8(byte & ~bit);
}

// Copies without a bounds check, so the offset plus the number of bytes must stay inside the
// block.
void putBytes(Block& block, int offset, const QByteArray& bytes) {
    std::copy(bytes.cbegin(), bytes.cend(), block.begin() + offset);
}

int recordOffset(int slot) {
    return remote_memory::kRecordBytes * slot;
}

// The number of a room, code or entry of a list as one byte; the gathering and the window's lists only
// give numbers 0 to 255.
quint8 byteOf(int value) {
    // Clamping keeps a number outside the range from wrapping: 256 gives 255, not 0.
    return static_cast<quint8>(std::clamp(value, 0, 255));
}

QString nameOrDefault(const QString& name, const char* word, quint8 code) {
    if (!name.isEmpty())
        return name;
    // The low four bits of 64 are 0, so code 67 gives "Channel 3" and button code 64 gives "Button
    // 0".
    return QString::fromLatin1(word) + plainNumber(qint64(code & kCodeNumberMask));
}

// Room, channel and scene records: the room, the code, a 14-byte name.
void placeNamedRecord(Block& block, int slot, int room, quint8 code, const QString& name) {
    const int at = recordOffset(slot);
    block[at] = byteOf(room);
    block[at + 1] = code;
    putBytes(block, at + 2, remoteNameField(name, kRecordNameLength));
}

}  // namespace

void updateRemoteHeader(Block& header, quint8 house, const RemoteStartUp& startUp) {
    header[0] = house;
    header[1] = byteOf(startUp.room);
    header[2] = byteOf(startUp.channel);
    setBit(header[kStartUpModeByte], kStartUpModeBit, startUp.mode == 0);
    setBit(header[kSplashByte], kSplashBit, startUp.splash == 0);
}

QByteArray remoteNameField(const QString& name, int length) {
    // The cut keeps the size at or below the length, so the padding below is never negative. A
    // name that fills the field has no 0 after it.
    QByteArray field = toWindows1252(name).left(length);
    field.append(length - field.size(), '\0');
    return field;
}

void placeRoomRecord(Block& block, int slot, const RemoteRoomEntry& room) {
    placeNamedRecord(block, slot, room.number, room.typeCode, room.name);
}

void placeChannelRecord(Block& block, int slot, const RemoteItemEntry& channel) {
    placeNamedRecord(block, slot, channel.room, channel.code,
                     nameOrDefault(channel.name, "Channel ", channel.code));
}

void placeSceneRecord(Block& block, int slot, const RemoteItemEntry& scene) {
    placeNamedRecord(block, slot, scene.room, scene.code, scene.name);
}

void placeButtonRecord(Block& block, int slot, const RemoteItemEntry& button) {
    const int at = recordOffset(slot);
    block[at] = byteOf(button.room);
    block[at + 1] = button.code;
    block[at + 2] = button.buttonId;
    // Bytes 3 to 5 are set here, so they do not depend on what the block held before.
    std::fill_n(block.begin() + at + 3, kButtonNameOffset - 3, remote_memory::kUnsetByte);
    putBytes(block, at + kButtonNameOffset,
             remoteNameField(nameOrDefault(button.name, "Button ", button.code), kButtonNameLength));
}

std::optional<quint8> groupNumberByte(const QString& numberText) {
    const std::optional<qint64> number = wholeNumberTextIn(numberText, 0, 255);
    return number ? std::optional<quint8>(quint8(*number)) : std::nullopt;
}

std::optional<quint8> groupFlagsByte(const QString& flagsText) {
    if (flagsText.isEmpty())
        return quint8(0);
    const std::optional<qint64> flags = wholeNumberTextIn(flagsText, 0, 255);
    return flags ? std::optional<quint8>(quint8(*flags)) : std::nullopt;
}

QString groupNumberRefusal() {
    return wholeNumberRefusal(QStringLiteral("Group number"), 0, 255);
}

QString groupFlagsRefusal() {
    // Takes the full stop off the shared sentence to go on with it, so it relies on that text
    // ending in one.
    return wholeNumberRefusal(QStringLiteral("Group flags"), 0, 255).chopped(1) +
           QStringLiteral(", or left empty.");
}

GroupRefusal groupRefusal(const RemoteGroupBoxes& boxes) {
    if (!groupNumberByte(boxes.number))
        return {GroupRefusal::Box::Number};
    if (!groupFlagsByte(boxes.flags))
        return {GroupRefusal::Box::Flags};
    // Missing boxes are no refusal and boxes past the sixteenth are not looked at; the result
    // counts members from 1.
    for (int k = 0; k < std::min<int>(kRemoteGroupMembers, boxes.members.size()); ++k) {
        if (!groupMemberByte(boxes.members[k]))
            return {GroupRefusal::Box::Member, k + 1};
    }
    return {};
}

std::optional<RemoteGroupRecord> remoteGroupRecord(const RemoteGroupBoxes& boxes) {
    if (groupRefusal(boxes))
        return std::nullopt;
    RemoteGroupRecord group;
    group.number = *groupNumberByte(boxes.number);
    group.flags = *groupFlagsByte(boxes.flags) & kGroupFlagsSent;
    for (int k = 0; k < kRemoteGroupMembers; ++k) {
        // Unusable text has already been refused above, so the empty slot below stands in only for
        // a missing box.
        const std::optional<int> member =
            k < boxes.members.size() ? groupMemberByte(boxes.members[k]) : std::nullopt;
        group.members[k] = static_cast<quint8>(member.value_or(kEmptyMemberSlot));
    }
    group.name = boxes.name;
    return group;
}

void placeGroupRecord(Block& block, int slot, const RemoteGroupRecord& group) {
    const int at = remote_memory::kGroupRecordBytes * slot;
    block[at] = group.number;
    block[at + 1] = group.flags;
    std::copy(group.members.cbegin(), group.members.cend(), block.begin() + at + 2);
    putBytes(block, at + kGroupNameOffset, remoteNameField(group.name, kRecordNameLength));
}

}  // namespace kestal
