/*
 * Converts between the stored texts of a group and what its window shows. groupRoomsFromRoomMap()
 * copies the global room tables into a GroupRooms, and groupLists() then splits those rooms into
 * member lines and candidates. groupRoomLine() and roomOfGroupLine() are a pair that must agree on
 * the width of the number.
 */
#include "group_rules.h"

#include "common/number_text.h"
#include "database/room_map.h"
#include "stored_number.h"

#include <optional>

namespace kestal {

namespace {

constexpr int kActiveBit = 1 << 6;
constexpr int kKeptFlagBits = 63;
constexpr int kFirstListedZoneRoom = 248;
constexpr int kZoneRoomBase = 247;
constexpr int kRoomDigits = 3;

int flagsValue(const QString& flagsText) {
    return storedShort(flagsText).value_or(0);
}

}  // namespace

bool isGroupActive(const QString& flagsText) {
    return flagsValue(flagsText) & kActiveBit;
}

QString groupFlagsWithActive(const QString& flagsText, bool active) {
    // For 200 (128 + 64 + 8) the mask keeps 8, so the result is 72 when active and 8 when not.
    return spacedNumber(qint64((flagsValue(flagsText) & kKeptFlagBits) + (active ? kActiveBit : 0)));
}

GroupRooms groupRoomsFromRoomMap(const QList<int>& listedZonePositions) {
    GroupRooms rooms;
    const int zoneRoomsEnd = kFirstListedZoneRoom + static_cast<int>(listedZonePositions.size());
    for (int room = 0; room < kEmptyMemberSlot; ++room) {
        // The room tables number zones by their order among the active ones; those numbers are not the
        // remote's.
        if (room >= kFirstListedZoneRoom && room < zoneRoomsEnd)
            continue;
        rooms.present[room] = gRoomPresent[room];
        rooms.names[room] = gRoomNames[room];
    }
    // With positions 2 and 5 listed, table rooms 248 and 249 become rooms 249 and 252. This runs
    // after the copy above, so a zone replaces a table room of the same number.
    for (int i = 0; i < listedZonePositions.size(); ++i) {
        const int room = kZoneRoomBase + listedZonePositions[i];
        // Position 7 gives 254, the last room; position 8 would give 255, one past the end of the
        // arrays.
        if (room >= kEmptyMemberSlot || !gRoomPresent[kFirstListedZoneRoom + i])
            continue;
        rooms.present[room] = true;
        rooms.names[room] = gRoomNames[kFirstListedZoneRoom + i];
    }
    return rooms;
}

QString groupRoomLine(int room, const QString& name) {
    // Padding first and then cutting from the right aligns any length: 42 becomes " 42" and 254
    // stays "254".
    return (QStringLiteral("   ") + spacedNumber(qint64(room))).right(kRoomDigits) + QStringLiteral(":  ") +
           name;
}

int roomOfGroupLine(const QString& line) {
    return static_cast<int>(numericValue(QStringView(line).left(kRoomDigits)));
}

std::optional<int> groupMemberByte(const QString& memberText) {
    if (memberText.isEmpty())
        return kEmptyMemberSlot;
    const std::optional<qint64> member = wholeNumberTextIn(memberText, 0, kEmptyMemberSlot);
    return member ? std::optional<int>(int(*member)) : std::nullopt;
}

QString groupMemberRefusal(int member) {
    // The last character is cut off so that the sentence can go on with the empty slot.
    return wholeNumberRefusal(QStringLiteral("Group member %1").arg(member), 0, kEmptyMemberSlot - 1)
               .chopped(1) +
           QStringLiteral(", or %1 for an empty slot.").arg(kEmptyMemberSlot);
}

std::optional<int> groupMemberRoom(const QString& memberText) {
    const std::optional<int> member = groupMemberByte(memberText);
    if (!member || *member == kEmptyMemberSlot)
        return std::nullopt;
    return member;
}

GroupLists groupLists(const GroupRooms& rooms, const QStringList& memberTexts) {
    GroupLists lists;
    std::array<bool, kEmptyMemberSlot> inGroup{};
    for (const QString& text : memberTexts) {
        const std::optional<int> member = groupMemberRoom(text);
        if (!member) {
            lists.members.append(kEmptyMemberLine);
            continue;
        }
        // groupMemberRoom() yields only 0 to 254, so the number fits both arrays. A room in two
        // slots gets two member lines.
        lists.members.append(groupRoomLine(*member, rooms.names[*member]));
        inGroup[*member] = true;
    }
    for (int room = 0; room < kEmptyMemberSlot; ++room) {
        if (rooms.present[room] && !inGroup[room])
            lists.candidates.append(groupRoomLine(room, rooms.names[room]));
    }
    return lists;
}

}  // namespace kestal
