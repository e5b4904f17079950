// The Ignore Options window's rules on the flag string: decoding a list entry into the three frames of
// boxes (grayed where the channels differ under "ALL"), merging edited boxes back, and whether the
// channels are alike.
#include "ignore_options.h"

#include <gtest/gtest.h>

using namespace kestal::rooms;

namespace {

// A flag string of "0" with characters set at 0-based positions.
QString flagsWith(std::initializer_list<std::pair<int, QChar>> characters) {
    QString flags(kRoomFlagLength, QLatin1Char('0'));
    for (const auto& [position, c] : characters)
        flags[position] = c;
    return flags;
}

QChar maskCharacter(int mask) {
    return flagCharacter(mask);
}

constexpr int kHouse = 0, kGroup = 16, kDirect = 48;

TEST(IgnoreOptions, AChannelShowsItsThreeMasks) {
    // Channel 3: house "Ignore All" and "Scene 1" (mask 5), group "Fade Buttons" (64), direct "Off" (2).
    const QString flags = flagsWith({{kHouse + 3, maskCharacter(5)},
                                     {kGroup + 3, maskCharacter(64)},
                                     {kDirect + 3, maskCharacter(2)},
                                     {kHouse + 4, maskCharacter(127)}});
    const IgnoreBoxes boxes = decodeIgnoreBoxes(flags, 3);
    EXPECT_EQ(boxes[0], (std::array<int, 7>{1, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(boxes[1], (std::array<int, 7>{0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(boxes[2], (std::array<int, 7>{0, 1, 0, 0, 0, 0, 0}));
}

TEST(IgnoreOptions, AllShowsChannelOneGrayedWhereAnotherChannelDiffers) {
    QString flags(kRoomFlagLength, QLatin1Char('0'));
    for (int channel = 1; channel <= 15; ++channel)
        flags[kHouse + channel] = maskCharacter(3);
    flags[kHouse + 9] = maskCharacter(1);    // channel 9 lacks "Off"
    flags[kGroup + 15] = maskCharacter(64);  // channel 15 alone ignores the group fade buttons
    flags[kDirect + 1] = maskCharacter(4);   // channel 1 alone ignores direct "Scene 1"
    flags[kHouse] = QLatin1Char('1');        // the room-wide entries are not read
    const IgnoreBoxes boxes = decodeIgnoreBoxes(flags, kAllChannels);
    EXPECT_EQ(boxes[0], (std::array<int, 7>{1, 2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(boxes[1], (std::array<int, 7>{0, 0, 0, 0, 0, 0, 2}));
    EXPECT_EQ(boxes[2], (std::array<int, 7>{0, 0, 2, 0, 0, 0, 0}));
}

TEST(IgnoreOptions, AllKeepsEachChannelsBitUnderAGrayedBoxAndForcesTheOthers) {
    QString flags = flagsWith({{kGroup, QLatin1Char('1')}});
    flags[kHouse + 2] = maskCharacter(2 | 8);  // channel 2: "Off" and "Scene 2"
    flags[kHouse + 7] = maskCharacter(8);      // channel 7: "Scene 2"
    IgnoreBoxes boxes{};
    boxes[0] = {1, 2, 0, 1, 0, 0, 0};  // Ignore All set, Off grayed, Scene 2 set
    boxes[1] = {0, 0, 0, 0, 0, 0, 1};
    const QString merged = mergeIgnoreBoxes(flags, kAllChannels, boxes);
    EXPECT_EQ(merged[kHouse], QLatin1Char('1'));
    EXPECT_EQ(merged[kGroup], QLatin1Char('0'));
    for (int channel = 1; channel <= 15; ++channel) {
        SCOPED_TRACE(channel);
        const int off = channel == 2 ? 2 : 0;
        EXPECT_EQ(flagMask(merged, FlagGroup::House, channel), 1 | off | 8);
        EXPECT_EQ(flagMask(merged, FlagGroup::Group, channel), 64);
        EXPECT_EQ(flagMask(merged, FlagGroup::Direct, channel), 0);
    }
    // The programming column is not the window's.
    EXPECT_EQ(merged.mid(32, 16), QString(16, QLatin1Char('0')));
}

TEST(IgnoreOptions, AChannelMaskClearsTheRoomWideEntryOfItsColumn) {
    const QString flags = flagsWith({{kHouse, QLatin1Char('1')}, {kGroup, QLatin1Char('1')}});
    IgnoreBoxes boxes{};
    boxes[0] = {0, 0, 1, 0, 0, 0, 0};
    boxes[2] = {0, 1, 1, 1, 1, 1, 1};
    const QString merged = mergeIgnoreBoxes(flags, 5, boxes);
    EXPECT_EQ(merged[kHouse], QLatin1Char('0'));
    EXPECT_EQ(merged[kGroup], QLatin1Char('1')) << "the group mask stays empty";
    EXPECT_EQ(merged[kHouse + 5], maskCharacter(4));
    EXPECT_EQ(merged[kGroup + 5], QLatin1Char('0'));
    EXPECT_EQ(merged[kDirect + 5], maskCharacter(126));
    EXPECT_EQ(merged.size(), kRoomFlagLength);
}

TEST(IgnoreOptions, AShortStringReadsAsZeroAndIsStoredWhole) {
    IgnoreBoxes boxes{};
    boxes[2][6] = 1;
    const QString merged = mergeIgnoreBoxes(QStringLiteral("1"), 15, boxes);
    EXPECT_EQ(merged, QStringLiteral("1") + QString(62, QLatin1Char('0')) + maskCharacter(64));
    EXPECT_EQ(decodeIgnoreBoxes(QStringLiteral("10"), kAllChannels), IgnoreBoxes{});
}

TEST(IgnoreOptions, ChannelsAreAlikeWhenAllThreeMasksMatchChannelOne) {
    QString flags(kRoomFlagLength, QLatin1Char('0'));
    flags[kHouse] = QLatin1Char('1');  // room-wide entries do not count
    EXPECT_TRUE(ignoreChannelsAlike(flags));
    EXPECT_TRUE(ignoreChannelsAlike(QStringLiteral("0")));
    for (const int position : {kHouse + 15, kGroup + 2, kDirect + 9}) {
        QString differing = flags;
        differing[position] = QLatin1Char('4');
        EXPECT_FALSE(ignoreChannelsAlike(differing)) << position;
    }
}

}  // namespace
