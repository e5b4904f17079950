// The six setting bytes of the input modules: decoding stored texts into the controls, encoding them
// back, the time boxes, the address lines and the list lines.
#include "input_settings.h"

#include "database/room_map.h"

#include <gtest/gtest.h>

using namespace kestal;
using namespace kestal::radio;

namespace {

// Ticks Auto Power Off and puts the three texts into the time boxes as given, unchecked, leaving
// the other controls at their defaults. A test can therefore hand the encoder times that
// checkTimeBox would refuse, such as 99 hours.
InputSettingsControls timed(const char* hours, const char* minutes, const char* seconds) {
    InputSettingsControls c;
    c.autoOff = true;
    c.hours = QString::fromLatin1(hours);
    c.minutes = QString::fromLatin1(minutes);
    c.seconds = QString::fromLatin1(seconds);
    return c;
}

}  // namespace

// The time comes first, low byte before high, in units of 2 s: 3 minutes are 180 s, so 90 units,
// 5A then 00. C0 holds the seventh enabled flag together with resetTimer, 07 the first three
// options, and FE is level 254. Encoding the decoded controls must give the same twelve digits, or
// opening and storing a row would change it.
TEST(InputSettingsTest, TheSeededRowDecodesAsShownAndEncodesBack) {
    const std::optional<InputSettingsControls> c = decodeInputSettings(QStringLiteral("5A00C00007FE"));
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->autoOff);
    EXPECT_EQ(c->hours, QStringLiteral("0"));
    EXPECT_EQ(c->minutes, QStringLiteral("3"));
    EXPECT_EQ(c->seconds, QStringLiteral("0"));
    EXPECT_EQ(c->enabled, (std::array<bool, 7>{false, false, false, false, false, false, true}));
    EXPECT_TRUE(c->resetTimer);
    EXPECT_EQ(c->normallyClosed, (std::array<bool, 7>{}));
    EXPECT_EQ(c->options, (std::array<bool, 7>{true, true, true, false, false, false, false}));
    EXPECT_FALSE(c->multipleInputs);
    EXPECT_FALSE(c->allRooms);
    EXPECT_EQ(c->slider, -100);
    // The slider runs from -100 to 0 while the text function takes the percentage as a positive
    // number, hence the sign change.
    EXPECT_EQ(lightLevelText(-c->slider), QStringLiteral("Ignore light level"));
    EXPECT_EQ(encodeInputSettings(*c), QStringLiteral("5A00C00007FE"));
}

TEST(InputSettingsTest, ShortLongAndOddTextsDecodeAsPaddedOrCut) {
    struct Case {
        const char* text;
        const char* reencoded;
        int slider;
    };
    // A level is not promised to survive the round trip, since the slider holds whole percents.
    // The expected numbers fit 2.55 levels to a percent, rounded up when read and cut when stored:
    // C0 is 192, 75.3 %, shown as 76, and 76 % goes back as 193, C1.
    const Case cases[] = {
        {"C0", "0000000000C1", -76},               // light level only: 76 % shown
        {"FF5A00C00007FE", "5A00C00007FE", -100},  // longer: its last twelve digits
        {"5a00c00007fe", "5A00C00007FE", -100},    // lower case
        {"ZZ00C0008001", "0000C0008002", -1},      // non-digits read as 0; level 1 shows 1 %
        {"0000FF83FF01", "0000FF83FF02", -1},
        {"000000000099", "000000000099", -60},  // what 60 % is stored as reads back as 60 %, not 61 %
        {"000000000033", "000000000033", -20},
    };
    for (const Case& c : cases) {
        const std::optional<InputSettingsControls> controls =
            decodeInputSettings(QString::fromLatin1(c.text));
        ASSERT_TRUE(controls) << c.text;
        EXPECT_EQ(controls->slider, c.slider) << c.text;
        EXPECT_EQ(encodeInputSettings(*controls), QString::fromLatin1(c.reencoded)) << c.text;
    }
    // No time: the time boxes are emptied and Auto Power Off cleared.
    const std::optional<InputSettingsControls> none = decodeInputSettings(QStringLiteral("C0"));
    EXPECT_FALSE(none->autoOff);
    EXPECT_TRUE(none->hours.isEmpty() && none->minutes.isEmpty() && none->seconds.isEmpty());
    // An empty text and this word give no controls at all, unlike the ZZ row above, which still
    // decodes.
    EXPECT_FALSE(decodeInputSettings(QString()));
    EXPECT_FALSE(decodeInputSettings(QStringLiteral("txtData")));
}

// The largest time the boxes accept, 35 h 60 min 60 s, is 129660 s or 64830 units, FD3E in hex and
// so 3EFD with the low byte first. Halves go to the even unit: 255.5 becomes 256, while the 0.5 of
// a single second becomes 0.
TEST(InputSettingsTest, TheAutoOffTimeIsRoundedOnceAndKeptToSixteenBits) {
    EXPECT_EQ(encodeInputSettings(timed("35", "60", "60")).left(4), QStringLiteral("3EFD"));
    // 511 s is 255.5 units: one rounding gives 256, never a low byte of 0 with a high byte of 0.
    EXPECT_EQ(encodeInputSettings(timed("0", "8", "31")).left(4), QStringLiteral("0001"));
    EXPECT_EQ(encodeInputSettings(timed("0", "0", "1")).left(4), QStringLiteral("0000"));
    // Beyond 16 bits (a time the boxes were never checked for): the largest time, still twelve digits.
    EXPECT_EQ(encodeInputSettings(timed("99", "0", "0")), QStringLiteral("FFFF00000000"));
    // The boxes keep their time when Auto Power Off is cleared, but the stored time must be zero.
    InputSettingsControls off = timed("1", "2", "4");
    off.autoOff = false;
    EXPECT_EQ(encodeInputSettings(off).left(4), QStringLiteral("0000"));
}

// Full scale is 254, not 255, and fractions are cut: 45 % is 114.75 and gives 114, 1 % is 2.55 and
// gives 2. The level is the last of the six bytes.
TEST(InputSettingsTest, TheLightLevelFollowsTheSliderPercentage) {
    const std::pair<int, int> cases[] = {{-100, 254}, {-50, 127}, {0, 0}, {-45, 114}, {-1, 2}};
    for (const auto& [slider, level] : cases) {
        InputSettingsControls c;
        c.slider = slider;
        EXPECT_EQ(inputSettingBytes(c)[5], level) << slider;
    }
    EXPECT_EQ(lightLevelText(45), QStringLiteral("45%"));
    EXPECT_EQ(lightLevelText(0), QStringLiteral("Never trigger!"));
}

TEST(InputSettingsTest, TimeBoxesAreCheckedWhenLeft) {
    struct Case {
        int box;
        const char* text;
        bool valid;
        const char* result;
    };
    // Boxes 0, 1 and 2 are hours, minutes and seconds. Hours lose their fraction, minutes keep it,
    // and odd seconds drop to the even number below because the unit counts in steps of 2 s. Text
    // that merely begins with a number is refused whole.
    const Case cases[] = {
        {0, "12.7", true, "12"},
        {0, "35", true, "35"},
        {0, "36", false, "Number must be between 0 and 35."},
        {1, "60", true, "60"},
        {1, "7.5", true, "7.5"},
        {1, "61", false, "Number must be between 0 and 60."},
        {2, "59", true, "58"},
        {2, "-1", false, "Number must be between 0 and 60."},
        {2, "", true, "0"},
        {1, "12abc", false, "Number must be between 0 and 60."},
        {0, "0x20", false, "Number must be between 0 and 35."},
        {2, "abc", false, "Number must be between 0 and 60."},
        {1, " 12 ", true, " 12 "},
    };
    for (const Case& c : cases) {
        const TimeBoxCheck check = checkTimeBox(c.box, QString::fromLatin1(c.text));
        EXPECT_EQ(check.valid, c.valid) << c.box << c.text;
        EXPECT_EQ(c.valid ? check.text : check.message, QString::fromLatin1(c.result)) << c.box << c.text;
    }
}

TEST(InputSettingsTest, AddressLinesNameRoomsAboveAndBelow256AndRefuseTheRest) {
    EXPECT_EQ(moduleAddressLines(4, 15), (QStringList{"ro:4", "ch:15"}));
    EXPECT_EQ(moduleAddressLines(255, 0), (QStringList{"ro:255", "ch:0"}));
    // Above 255 the room goes out as its low byte, then the count of 256s: 300 is 44 + 1 * 256,
    // and 1023 is 255 + 3 * 256.
    EXPECT_EQ(moduleAddressLines(300, 3), (QStringList{"ro:44,1", "ch:3"}));
    EXPECT_EQ(moduleAddressLines(1023, 1), (QStringList{"ro:255,3", "ch:1"}));
    EXPECT_FALSE(moduleAddressLines(0, 1));
    EXPECT_FALSE(moduleAddressLines(1024, 1));
    EXPECT_FALSE(moduleAddressLines(4, 256));
}

TEST(InputSettingsTest, ListLinesKeepTheStoredTextsAndSkipRowsThatCannotBeListed) {
    gRoomNames[4] = QStringLiteral("Default Room");
    EXPECT_EQ(moduleListLine(QStringLiteral("4"), QStringLiteral("15")),
              QStringLiteral("Room 4 (Default Room) Channel 15"));
    // The blank in front of each number stays in the line, hence the double spaces. Room 7 has no
    // name here, so no brackets appear.
    EXPECT_EQ(moduleListLine(QStringLiteral(" 7"), QStringLiteral(" 2")),
              QStringLiteral("Room  7 Channel  2"));
    // The list takes room 1024, although moduleAddressLines refuses to address it.
    EXPECT_EQ(moduleListLine(QStringLiteral("1024"), QStringLiteral("1")),
              QStringLiteral("Room 1024 Channel 1"));
    EXPECT_FALSE(moduleListLine(QStringLiteral("1025"), QStringLiteral("1")));
    EXPECT_FALSE(moduleListLine(QStringLiteral("-1"), QStringLiteral("1")));
    EXPECT_FALSE(moduleListLine(QStringLiteral(""), QStringLiteral("1")));
    EXPECT_FALSE(moduleListLine(QVariant(), QStringLiteral("1")));
    EXPECT_FALSE(moduleListLine(QStringLiteral("4"), QVariant()));
    // The room names are global, so the name is taken out again before other tests run.
    gRoomNames[4].clear();
}
