/*
 * Pins down the small conversions between stored values, bits and displayed text that the remote's
 * windows use: versions, stored numbers, group flags and member lines, zone status and button ids.
 * They are called directly, without a window or database. Several come in pairs that must undo
 * each other, such as groupRoomLine with roomOfGroupLine and buttonIdOfEntry with buttonIdEntryOf,
 * so a change to one side needs the same change in the other.
 */
#include "audio_zone_rules.h"
#include "group_rules.h"
#include "remote_status.h"
#include "stored_number.h"

#include <gtest/gtest.h>

namespace kestal {
namespace {

TEST(RemoteRulesTest, VersionTexts) {
    // The first character is the place of the sign, blank unless the version is negative. The last
    // two pairs of digits are the minor parts: 10203 splits into 1, 02 and 03.
    const std::pair<qint32, const char*> cases[] = {
        {10203, " 1.02.03"}, {11012, " 1.10.12"}, {123456, " 12.34.56"}, {203, " 0.02.03"},
        {0, " 0.00.00"},     {999, " 0.09.99"},   {1234, " .12.34"},     {-5, "-0.00.05"},
    };
    for (const auto& [version, text] : cases)
        EXPECT_EQ(remoteVersionText(version), QString::fromLatin1(text)) << version;
}

TEST(RemoteRulesTest, StoredShortNumbers) {
    // Text that is no number reads as 0, but a number outside -32768 to 32767 gives no value at
    // all, so callers can tell the two apart.
    const std::pair<QVariant, std::optional<int>> cases[] = {
        {QVariant(), 0},
        {QStringLiteral(""), 0},
        {QStringLiteral("abc"), 0},
        {QStringLiteral(" 64"), 64},
        {QStringLiteral("2.5"), 2},
        {QStringLiteral("-32768"), -32768},
        {32767, 32767},
        {32768, std::nullopt},
        {QStringLiteral("-32769"), std::nullopt},
        {QStringLiteral("1e300"), std::nullopt},
        {QStringLiteral("&H10"), 16},
    };
    for (const auto& [stored, value] : cases)
        EXPECT_EQ(storedShort(stored), value) << stored.toString().toStdString();
}

// Active is bit 6 (64). Bit 7 is dropped on the way, so 128 without active gives 0 and 255 gives
// 63; 99999 does not fit and counts as 0 before the bit is added.
TEST(RemoteRulesTest, GroupFlagsAndLines) {
    EXPECT_EQ(groupFlagsWithActive(QStringLiteral("128"), true), " 64");
    EXPECT_EQ(groupFlagsWithActive(QStringLiteral("128"), false), " 0");
    EXPECT_EQ(groupFlagsWithActive(QStringLiteral("255"), false), " 63");
    EXPECT_EQ(groupFlagsWithActive(QStringLiteral("99999"), true), " 64");
    EXPECT_TRUE(isGroupActive(QStringLiteral("192")));
    EXPECT_FALSE(isGroupActive(QStringLiteral("128")));

    // The number is right-aligned to three places, and roomOfGroupLine has to read it back past
    // the leading blanks.
    EXPECT_EQ(groupRoomLine(5, QStringLiteral("Hall")), "  5:  Hall");
    EXPECT_EQ(groupRoomLine(254, QString()), "254:  ");
    EXPECT_EQ(roomOfGroupLine(QStringLiteral(" 12:  Kitchen")), 12);
    EXPECT_EQ(roomOfGroupLine(QStringLiteral("250:  Bar")), 250);
}

TEST(RemoteRulesTest, GroupListsTakeMembersBelow255) {
    GroupRooms rooms;
    rooms.present[0] = rooms.present[7] = rooms.present[254] = true;
    rooms.names[7] = QStringLiteral("Seven");
    rooms.names[9] = QStringLiteral("Not present");
    const GroupLists lists =
        groupLists(rooms, {QStringLiteral("9"), QStringLiteral("255"), QStringLiteral("-1"),
                           QStringLiteral("254"), QStringLiteral("")});
    // An empty box is an empty slot, not room 0 (every room).
    EXPECT_EQ(lists.members, (QStringList{"  9:  Not present", kEmptyMemberLine, kEmptyMemberLine,
                                          "254:  ", kEmptyMemberLine}));
    // Candidates are the rooms present that are not members yet, so 254 is missing here. Room 9 is
    // a member without being present and still shows its name.
    EXPECT_EQ(lists.candidates, (QStringList{"  0:  ", "  7:  Seven"}));
}

TEST(RemoteRulesTest, ZoneStatusBoxes) {
    ZoneStatusBoxes source3{};
    source3[3] = true;
    EXPECT_EQ(zoneStatusOf(source3), 8);
    // 1537 is 1024 + 512 + 1, which are bits 10, 9 and 0.
    const ZoneStatusBoxes boxes = zoneStatusBoxes(1537);
    for (int bit = 0; bit < kZoneStatusBits; ++bit)
        EXPECT_EQ(boxes[bit], bit == 0 || bit == 9 || bit == 10) << bit;
    // Bits above 10 show nothing and are dropped when the boxes are written back.
    EXPECT_EQ(zoneStatusOf(zoneStatusBoxes(2048 + 3)), 3);
    // -1 has every bit set, so all 11 boxes are ticked and 2047 comes back.
    EXPECT_EQ(zoneStatusOf(zoneStatusBoxes(-1)), 2047);
}

TEST(RemoteRulesTest, ButtonIdsAndListEntries) {
    // The id is the entry plus 73, for entries 0 to 54. No selection (-1) and id 72 map to each
    // other, while other ids outside the list have no entry.
    EXPECT_EQ(buttonIdOfEntry(0), 73);
    EXPECT_EQ(buttonIdOfEntry(54), 127);
    EXPECT_EQ(buttonIdOfEntry(-1), 72);
    EXPECT_EQ(buttonIdEntryOf(73), 0);
    EXPECT_EQ(buttonIdEntryOf(127), 54);
    EXPECT_EQ(buttonIdEntryOf(72), -1);
    EXPECT_EQ(buttonIdEntryOf(1), std::nullopt);
    EXPECT_EQ(buttonIdEntryOf(128), std::nullopt);
    EXPECT_EQ(buttonIdEntryOf(70000), std::nullopt);
    // The number at the start of the text decides, so "80 SEL" is entry 80 - 73 = 7. Text without
    // a whole number selects nothing.
    EXPECT_EQ(buttonIdEntryOfText(QStringLiteral("80 SEL")), 7);
    EXPECT_EQ(buttonIdEntryOfText(QStringLiteral(" 90 ")), 17);
    EXPECT_EQ(buttonIdEntryOfText(QStringLiteral("90.5")), -1);
    EXPECT_EQ(buttonIdEntryOfText(QStringLiteral("Vol+")), -1);

    EXPECT_EQ(keyMapListEntry(73, QStringLiteral("Vol+")), "*73  : Vol+");
    EXPECT_EQ(keyMapListEntry(127, QStringLiteral("Top")), "*127 : Top");
    EXPECT_EQ(keyMapListEntry(5, QStringLiteral("Five")), "*5   : Five");
    // The id field is three characters wide: longer text is cut, and an id beyond 16 bits leaves
    // it blank.
    EXPECT_EQ(keyMapListEntry(-1234, QStringLiteral("Cut")), "*-12 : Cut");
    EXPECT_EQ(keyMapListEntry(70000, QStringLiteral("Out")), "*    : Out");
}

}  // namespace
}  // namespace kestal
