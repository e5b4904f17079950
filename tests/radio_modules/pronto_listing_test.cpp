// The Pronto listing: codes, the single-room and multi-room texts and the room headings.
#include "pronto_listing.h"

#include <gtest/gtest.h>

using namespace kestal::radio;

// Names are padded to 12 columns and the command number ends the code as four hex digits: 12 gives
// 000C, 32 gives 0020 and 48 gives 0030.
TEST(ProntoListingTest, SingleRoomListsTheSevenChosenCommands) {
    ProntoSettings settings;
    settings.system = 0;
    settings.commands = {12, 1, 2, 3, 4, 32, 48};
    const QString expected = QStringLiteral(
        "Single Room Mode\r\n"
        "================\r\n"
        "OFF         50000073000000010000000C\r\n"
        "Scene 1     500000730000000100000001\r\n"
        "Scene 2     500000730000000100000002\r\n"
        "Scene 3     500000730000000100000003\r\n"
        "Scene 4     500000730000000100000004\r\n"
        "Fade Up     500000730000000100000020\r\n"
        "Fade Down   500000730000000100000030\r\n");
    EXPECT_EQ(prontoListing(settings), expected);
    // A negative system is written as 16 bits, so -1 becomes FFFF; command 63 becomes 003F.
    EXPECT_EQ(prontoCode(-1, 63), QStringLiteral("5000007300000001FFFF003F"));
    // The width is a minimum: a name longer than 5 characters is kept whole.
    EXPECT_EQ(prontoPiece(u"A longer name", 5, false), QStringLiteral("A longer name"));
}

TEST(ProntoListingTest, MultiRoomListsFiftySevenNamedCommandsPerRoomWithTheSystemWrapping) {
    ProntoSettings settings;
    settings.modeIndex = 1;
    // The first room uses system 31 (001F) and the next wraps to 0000, while the room heading goes
    // on from 5 to 6.
    settings.system = 31;
    settings.roomBase = 5;
    const QString listing = prontoListing(settings);
    EXPECT_TRUE(listing.startsWith(
        QStringLiteral("Multi Room Mode\r\n===============\r\n\r\nRoom  5\r\n========\r\n\r\n"
                       "Off              5000007300000001001F0000\r\n")));
    EXPECT_TRUE(listing.contains(
        QStringLiteral("\r\nRoom  6\r\n========\r\n\r\nOff              500000730000000100000000\r\n")));
    EXPECT_TRUE(listing.endsWith(QStringLiteral("Fade down ch 15  50000073000000010000003F\r\n")));
    EXPECT_EQ(listing.count(QStringLiteral("50000073")), 2 * 57);
    // Only the first room's block carries system 001F, so this row occurs once although both rooms
    // list the command.
    EXPECT_EQ(listing.count(QStringLiteral("fade down all    5000007300000001001F0030\r\n")), 1);
    // These command numbers have no name.
    for (int absent : {5, 9, 12, 13})
        EXPECT_TRUE(multiRoomCommandName(absent).isEmpty()) << absent;
    EXPECT_EQ(multiRoomCommandName(17), QStringLiteral("Ident ch 1"));
    EXPECT_EQ(multiRoomCommandName(47), QStringLiteral("Fade up ch 15"));
    EXPECT_EQ(prontoProgressMaximum(1), 128);
    EXPECT_EQ(prontoProgressMaximum(2), 256);
}

TEST(ProntoListingTest, RoomHeadingsFollowTheIncrement) {
    // Increment 0 adds 1 per room and increment 1 adds 4, so 250 goes on to 254, then 258 - 256 =
    // 2. Increment 2 adds 28, 60 and 92 to the base: 2 gives 30, 62 and 94, and 224 gives 224 + 28
    // - 256 = -4.
    const struct {
        int base, increment;
        std::array<int, 4> rooms;
    } cases[] = {{250, 1, {250, 254, 2, 6}},
                 {2, 2, {2, 30, 62, 94}},
                 {7, 0, {7, 8, 9, 10}},
                 {224, 2, {224, -4, 28, 60}}};
    // Rooms are counted from 1, the expected array from 0.
    for (const auto& c : cases)
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(prontoRoomHeadingNumber(c.base, c.increment, k), c.rooms[k - 1]) << c.base << " " << k;
    ProntoSettings settings;
    settings.modeIndex = 2;
    settings.incrementIndex = 2;
    settings.roomBase = 224;
    // The heading prints the negative number as it is.
    EXPECT_TRUE(prontoRoomBlock(settings, 2).startsWith(QStringLiteral("\r\nRoom -4\r\n========\r\n\r\n")));
}
