#pragma once
// The sixteen groups of the hand-held remote as the configuration window edits them: the "Active"
// mark in the flags, and the two lists of member rooms and rooms that may be added.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace kestal {

inline constexpr int kGroupMembers = 16;
// A member slot holding this (or anything from it up, or below 0) is empty.
inline constexpr int kEmptyMemberSlot = 255;
inline const QString kEmptyMemberLine = QStringLiteral(" -Empty- ");

// "Active" is bit 6 of the flags.
bool isGroupActive(const QString& flagsText);
// The flags after ticking or clearing "Active": bits 0 to 5 kept, bit 6 as asked, bit 7 and up cleared,
// with one leading blank (" 64"). A value that is no 16-bit number counts as 0.
QString groupFlagsWithActive(const QString& flagsText, bool active);

// The rooms a group can name (0 to 254), numbered as the remote numbers them: the project's rooms, and
// each audio zone of the room tables under the remote's number for it (247 + its position in the
// table), with the name the room tables give it.
struct GroupRooms {
    std::array<bool, kEmptyMemberSlot> present{};
    std::array<QString, kEmptyMemberSlot> names;
};
// From the room tables as makeRoomMap left them, and the table positions of the zones it listed
// (listedAudioZonePositions()).
GroupRooms groupRoomsFromRoomMap(const QList<int>& listedZonePositions);

// A list line: the room number right-aligned in three characters, ":  ", the name ("  5:  Hall").
QString groupRoomLine(int room, const QString& name);
// The room number at the start of a list line.
int roomOfGroupLine(const QString& line);

struct GroupLists {
    // One line per member slot.
    QStringList members;
    // The present rooms that are not members, by number.
    QStringList candidates;
};
// The lists for the sixteen member boxes' texts.
GroupLists groupLists(const GroupRooms& rooms, const QStringList& memberTexts);
// The byte a member slot's box gives the remote: its whole text a room 0 to 254, or 255 for an empty
// slot; an empty box is an empty slot too. Nothing for any other text ("300", "-1", "abc", "12.7",
// "12abc"), which no slot can hold: it is refused, never sent as an empty slot or a room.
std::optional<int> groupMemberByte(const QString& memberText);
// "Group member 5 must be a whole number from 0 to 254, or 255 for an empty slot."
QString groupMemberRefusal(int member);
// The room of a member slot's text as the lists show it: a room 0 to 254; none (an empty slot) for 255
// and for any text groupMemberByte refuses, also for text without a number, which is no room 0.
std::optional<int> groupMemberRoom(const QString& memberText);

}  // namespace kestal
