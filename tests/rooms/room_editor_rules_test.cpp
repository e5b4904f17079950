/*
 * Pins down the room editor's rules as plain functions, with no window, interface or simulator
 * behind them. Typed text becomes an address line or a refusal, slider positions become level
 * lines and tips, and positions in the 64-character flag string become memory addresses or an
 * overwrite verdict. The tests share no state. Within a test the order can matter, because the
 * flag string and the table of present rooms are changed between checks.
 */
#include "room_editor_rules.h"

#include <gtest/gtest.h>

using namespace kestal::rooms;

TEST(RoomAddressLine, FormsByRange) {
    struct Case {
        const char* typed;
        const char* line;  // nullptr: nothing is sent
        int room;
    };
    // Up to 255 the number goes out alone. Above that it is split into remainder and quotient by
    // 256: 300 = 44 + 1 * 256 gives "ro  44, 1", and 1000 = 232 + 3 * 256 gives "ro  232, 3".
    const Case cases[] = {
        {"12", "ro 12", 12},
        {"0", "ro 0", 0},
        {"255", "ro 255", 255},
        {"256", "ro  0, 1", 256},
        {"300", "ro  44, 1", 300},
        {"1000", "ro  232, 3", 1000},
        {"1001", nullptr, 0},
        {"-3", nullptr, 0},
        // Only plain digits go out as typed; other text goes out as the number it stands for.
        {"012", "ro 012", 12},
        {" 7", "ro 7", 7},
        // Nor does text that only starts with a number, or a fraction: the box would show another room.
        {"12abc", nullptr, 0},
        {"12.5", nullptr, 0},
        {"13.5", nullptr, 0},
        {"12.0", "ro 12", 12},
        // Text without a number addresses nothing: "ro 0" would reach every room.
        {"abc", nullptr, 0},
        {"", nullptr, 0},
        {"1e400", nullptr, 0},
        {"&H10", "ro 16", 16},
        {"255.6", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto line = roomAddressLine(QString::fromLatin1(c.typed));
        // The room of a refused row is a filler and is not compared.
        if (!c.line) {
            EXPECT_FALSE(line);
            continue;
        }
        // Must be fatal: the next lines dereference the optional.
        ASSERT_TRUE(line);
        EXPECT_EQ(line->line, QString::fromLatin1(c.line));
        EXPECT_EQ(line->room, c.room);
    }
}

// A carriage return inside the text would end the address line early and send "sc 4" as a command
// of its own.
TEST(RoomAddressLine, PastedLineEndsNeverReachTheLine) {
    EXPECT_FALSE(roomAddressLine(QStringLiteral("12\rsc 4")));
    EXPECT_FALSE(roomAddressLine(QStringLiteral("12\r")));
}

TEST(RoomNumberRange, NumbersFromZeroToAThousand) {
    for (const char* accepted : {"0", "1000", " 12", "12.0", "&H10"})
        EXPECT_TRUE(isRoomNumberInRange(QString::fromLatin1(accepted))) << accepted;
    for (const char* refused : {"", "-1", "1001", "12abc", "abc", "1000.5", "12.5"})
        EXPECT_FALSE(isRoomNumberInRange(QString::fromLatin1(refused))) << refused;
}

// The number is padded or cut to three characters, so room 1000 is listed as "100" and its number
// can't be read back from the entry.
TEST(RoomList, EntriesAndDuplicateWarning) {
    EXPECT_EQ(roomListEntry(QStringLiteral("4"), QStringLiteral("Hall")), QStringLiteral("4   : Hall"));
    EXPECT_EQ(roomListEntry(QStringLiteral("255"), QString()), QStringLiteral("255 : "));
    EXPECT_EQ(roomListEntry(QStringLiteral("1000"), QStringLiteral("Big")), QStringLiteral("100 : Big"));
    EXPECT_EQ(duplicateRoomWarning(QStringLiteral(" 4 ")),
              QStringLiteral("Warning: Duplicate room number 4"));
}

// The product is truncated, not rounded. 2.55 is stored slightly low, so 100 * 2.55 falls just
// under 255 and yields 254.
TEST(LevelLine, IntOfTwoPointFiveFiveInDouble) {
    EXPECT_EQ(channelLevelLine(50), QStringLiteral("lev: 127"));
    EXPECT_EQ(channelLevelLine(100), QStringLiteral("lev: 254"));
    EXPECT_EQ(channelLevelLine(0), QStringLiteral("lev: 0"));
    EXPECT_EQ(channelLevelLine(10), QStringLiteral("lev: 25"));
}

TEST(SliderTips, PercentOrRelayPositions) {
    EXPECT_EQ(sliderTipText(0, 50), QStringLiteral("50%"));
    const std::pair<int, const char*> relays[] = {{0, "Both Off"}, {25, "Both Off"}, {26, "Relay A"},
                                                  {50, "Relay A"}, {60, "Relay B"},  {75, "Relay B"},
                                                  {76, "Both On"}, {100, "Both On"}};
    for (const auto& [value, tip] : relays) {
        EXPECT_EQ(sliderTipText(2, value), QString::fromLatin1(tip)) << value;
        EXPECT_EQ(sliderTipText(1, value), QString::fromLatin1(tip)) << value;
    }
}

TEST(FlagOverwrite, PartialMasksOfTheHouseAndGroupColumns) {
    QString flags(64, QLatin1Char('0'));
    // Each column has 16 characters, the room's own first and then channels 1 to 15.
    flags[5] = QLatin1Char('3');   // house, channel 5
    flags[37] = QLatin1Char('3');  // programming, channel 5
    EXPECT_TRUE(flagChangeOverwritesIgnoreMasks(flags, 5));
    EXPECT_TRUE(flagChangeOverwritesIgnoreMasks(flags, 0));  // the room's house box over channel 5
    EXPECT_FALSE(flagChangeOverwritesIgnoreMasks(flags, 4));
    EXPECT_FALSE(flagChangeOverwritesIgnoreMasks(flags, 16));
    EXPECT_FALSE(flagChangeOverwritesIgnoreMasks(flags, 37));  // never for the programming column
    EXPECT_FALSE(flagChangeOverwritesIgnoreMasks(flags, 32));
    // Position 31 is the group column's last channel, so the room's group box at 16 now overwrites
    // a mask too.
    flags[31] = QLatin1Char('2');
    EXPECT_TRUE(flagChangeOverwritesIgnoreMasks(flags, 31));
    EXPECT_TRUE(flagChangeOverwritesIgnoreMasks(flags, 16));
    // A string too short to hold the position has no mask to lose.
    EXPECT_FALSE(flagChangeOverwritesIgnoreMasks(QString(), 5));
    EXPECT_FALSE(flagChangeOverwritesIgnoreMasks(QStringLiteral("1"), 5));
}

TEST(FlagOverwrite, AddressLines) {
    EXPECT_EQ(flagAddressLine(0), QStringLiteral("ADD:24"));
    EXPECT_EQ(flagAddressLine(15), QStringLiteral("ADD:24"));
    EXPECT_EQ(flagAddressLine(21), QStringLiteral("ADD:23"));
    EXPECT_EQ(flagAddressLine(47), QStringLiteral("ADD:22"));
}

TEST(AddRoomsNumbers, FirstFreeNextAndWrap) {
    bool present[1025] = {};
    present[4] = present[5] = present[7] = true;
    EXPECT_EQ(firstFreeRoom(kFirstAddedRoom, present), 6);
    present[6] = true;
    EXPECT_EQ(nextRoomNumber(RoomNumbering::NextFree, 6, present), 8);
    EXPECT_EQ(nextRoomNumber(RoomNumbering::AutoPlusOne, 255, present), 0);
    EXPECT_EQ(nextRoomNumber(RoomNumbering::Manual, 9, present), 10);
    EXPECT_EQ(nextRoomNumber(RoomNumbering::AutoPlusFour, 254, present), 2);
    // 1000 + 4 = 1004, and 1004 - 3 * 256 = 236.
    EXPECT_EQ(nextRoomNumber(RoomNumbering::AutoPlusFour, 1000, present), 236);
    for (int room = 0; room <= 255; ++room)
        present[room] = true;
    // With 0 to 255 taken, the search itself runs on to 256, while NextFree answers 0 although
    // that room is present.
    EXPECT_EQ(firstFreeRoom(kFirstAddedRoom, present), 256);
    EXPECT_EQ(nextRoomNumber(RoomNumbering::NextFree, 12, present), 0);
    // A negative number loses its sign; it does not wrap to 253.
    EXPECT_EQ(wrappedRoomNumber(-3), 3);
    EXPECT_EQ(wrappedRoomNumber(257), 1);
}
