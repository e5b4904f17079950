// The partition control unit's rules: the master box's corrections, its check when left, the switch
// bytes, and the walls with the links they show.
#include "partition_rules.h"
#include "room_address_box.h"

#include <gtest/gtest.h>

using namespace kestal::radio;

// Above 255 only the last two characters stay, so "256" becomes "56" and "1000" becomes "00"
// rather than "000". Text that is no number keeps its leading whole number, or "0" when there is
// none, as for "abc".
TEST(PartitionRulesTest, TheMasterBoxKeepsOnlyANumberOfAtMost255) {
    const std::pair<const char*, const char*> corrected[] = {
        {"12a", "12"},
        {"abc", "0"},
        {"256", "56"},
        {"1000", "00"},
        {"8 x", "8"},
        // A fraction keeps the whole number in front of it.
        {"8.5", "8"},
        {"-4.5", "-4"},
        {"0.4", "0"}};
    for (const auto& [typed, shown] : corrected)
        EXPECT_EQ(correctedRoomAddressText(QString::fromLatin1(typed)), QString::fromLatin1(shown)) << typed;
    // A false result means the text stands as typed. The empty box is left alone, and so is "-4",
    // which is refused only later by checkMaster.
    for (const char* standing : {"", "8", " 8", "255", "-4", "8.0", "8.", "1e2"})
        EXPECT_FALSE(correctedRoomAddressText(QString::fromLatin1(standing))) << standing;
    // Rooms count from index 0 and follow the master, so the result is master + index + 1: 8 + 0 +
    // 1 = 9 and 56 + 2 + 1 = 59. The result has a leading space, and a master with one is read as
    // well.
    EXPECT_EQ(partitionRoomText(QStringLiteral("8"), 0), QStringLiteral(" 9"));
    EXPECT_EQ(partitionRoomText(QStringLiteral(" 56"), 2), QStringLiteral(" 59"));
}

TEST(PartitionRulesTest, TheMasterIsMovedToTheNearestGroupMasterOrRefused) {
    struct Case {
        const char* typed;
        bool corrected;
        bool refused;
        double value;
    };
    // Group masters are the multiples of 4 from 4 to 252. A tie goes up (6 to 8, 2 to 4), except
    // 254, since 256 would pass 255. Zero and negatives are refused, not corrected, and keep their
    // value.
    const Case cases[] = {
        {"8", false, false, 8},     {"7", true, false, 8},     {"6", true, false, 8},
        {"5", true, false, 4},      {"1", true, false, 4},     {"2", true, false, 4},
        {"253", true, false, 252},  {"254", true, false, 252}, {"255", true, false, 252},
        {"252", false, false, 252}, {"0", false, true, 0},     {"-4", false, true, -4},
        {"4", false, false, 4},
    };
    for (const Case& c : cases) {
        const MasterCheck check = checkMaster(QString::fromLatin1(c.typed));
        EXPECT_EQ(check.corrected, c.corrected) << c.typed;
        EXPECT_EQ(check.refused, c.refused) << c.typed;
        EXPECT_EQ(check.value, c.value) << c.typed;
    }
}

TEST(PartitionRulesTest, SwitchBytesCountOnlyEnabledSwitches) {
    struct Case {
        // The first flag enables the switch, the second is its contact setting. The first switch
        // counts 1 and the second 2 in both bytes.
        PartitionSwitch first, second;
        int enable, contact;
    };
    const Case cases[] = {
        {{true, true}, {true, false}, 3, 1},
        {{true, false}, {false, true}, 1, 0},  // a disabled switch adds nothing to byte 12
        {{true, true}, {true, true}, 3, 3},
        {{false, true}, {true, true}, 2, 2},
        {{false, false}, {false, false}, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(partitionEnableByte(c.first, c.second), c.enable);
        EXPECT_EQ(partitionContactByte(c.first, c.second), c.contact);
    }
}

TEST(PartitionRulesTest, WallsMoveFiftyTwipsAStepAndShowTheirLinks) {
    PartitionWalls walls;
    EXPECT_FALSE(walls.moving());
    EXPECT_EQ(walls.links(), (std::array<bool, 3>{false, false, false}));
    walls.operate(0);
    int steps = 0;
    std::array<bool, 3> firstLink{};
    // -1 means no link seen yet, so only the first step that shows one is recorded.
    int linkStep = -1;
    while (walls.moving()) {
        walls.step();
        ++steps;
        if (linkStep < 0 && walls.links()[0]) {
            linkStep = steps;
            firstLink = walls.links();
        }
    }
    EXPECT_EQ(steps, 104);
    EXPECT_EQ(walls.lowerEnd(0), PartitionWalls::kOpen);
    EXPECT_EQ(firstLink, (std::array<bool, 3>{true, false, false}));
    // The lower end counts down as the wall rises, so "above" means a smaller number. Step 103
    // gives 6000 - 5150 = 850, still hidden; step 104 gives 800.
    EXPECT_EQ(6000 - linkStep * 50, 800) << "shown once the lower end is above 850";
    walls.operate(1);
    while (walls.moving()) {
        walls.step();
        // With both walls up the limit is 950 instead of 850, and the third link replaces the
        // single one.
        if (walls.lowerEnd(1) == 950)
            EXPECT_EQ(walls.links(), (std::array<bool, 3>{true, false, false})) << "not yet above 950";
    }
    EXPECT_EQ(walls.links(), (std::array<bool, 3>{false, false, true}));
    // Operating an open wall closes it: two steps take it from 800 to 900, and the third reaches
    // 950, which leaves only the second wall's link.
    walls.operate(0);
    walls.step();
    walls.step();
    EXPECT_EQ(walls.lowerEnd(0), 900);
    EXPECT_EQ(walls.links(), (std::array<bool, 3>{false, false, true}));
    walls.step();
    EXPECT_EQ(walls.links(), (std::array<bool, 3>{false, true, false}));
}
