/*
 * Pins down how the texts of the reception row turn into numbers, option boxes, switches and
 * colours, and how they are written back. The functions take a text and return a value without any
 * database, so each case is one input and its result. Unreadable numbers and colours give zero
 * values, while the slider and hex box functions return nothing or an empty text for a form they
 * do not handle.
 */
#include "reception_text.h"

#include <gtest/gtest.h>

namespace kestal {
namespace {

TEST(ReceptionTextTest, IntegersAreSixteenBitsOrZero) {
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. &H8000 is 32768, one
    // above the limit, and gives 0 instead of wrapping to a negative number.
    const struct {
        const char* text;
        int value;
    } cases[] = {{"63", 63},   {"  12abc", 12},   {"", 0},          {"FALSE", 0},  {"2.5", 2},
                 {"3.5", 4},   {"-1", -1},        {"32767", 32767}, {"32768", 0},  {"-32769", 0},
                 {"70000", 0}, {"&H7FFF", 32767}, {"&H8000", 0},    {"1e3", 1000}, {"&HFFFFFFFFFF&", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(integerSetting(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(ReceptionTextTest, OptionBitsSpreadOverTheirBoxesAndBuildBack) {
    EXPECT_EQ(optionBoxes(u"63", 12), 63);
    EXPECT_EQ(optionBoxes(u"2047", 12), 2047);
    EXPECT_EQ(optionBoxes(u"4095", 12), 4095);
    // Bits above the last box drop out.
    EXPECT_EQ(optionBoxes(u"8191", 12), 4095);
    EXPECT_EQ(optionBoxes(u"37", 5), 5);
    EXPECT_EQ(optionBoxes(u"21", 5), 21);
    // -1 has its low bits all set, so five boxes give 1+2+4+8+16 = 31.
    EXPECT_EQ(optionBoxes(u"-1", 5), 31);
    EXPECT_EQ(optionBoxes(u"70000", 5), 0);
    EXPECT_EQ(optionBoxes(u"", 5), 0);
    EXPECT_EQ(optionBitsText(59), "59");
}

TEST(ReceptionTextTest, OnlyExactlyTrueIsOn) {
    EXPECT_TRUE(isSwitchOn(u"True"));
    for (const char16_t* text : {u"TRUE", u"true", u"True ", u"FALSE", u"False", u"1", u""})
        EXPECT_FALSE(isSwitchOn(QStringView(text))) << QString::fromUtf16(text).toStdString();
    // Writes the one spelling that isSwitchOn() accepts.
    EXPECT_EQ(switchText(true), "True");
    EXPECT_EQ(switchText(false), "False");
}

TEST(ReceptionTextTest, ColourNumbersArePlainOrSystemColours) {
    const ColourNumber red{.red = 255};
    const ColourNumber buttonFace{.isSystem = true, .systemIndex = 15};
    EXPECT_EQ(colourNumber(u"&H8000000F&"), buttonFace);
    // The same value written as a signed 32-bit number.
    EXPECT_EQ(colourNumber(u"-2147483633"), buttonFace);
    EXPECT_EQ(colourNumber(u"255"), red);
    EXPECT_EQ(colourNumber(u"&H000000FF&"), red);
    EXPECT_EQ(colourNumber(u"&H00FF0000&"), (ColourNumber{.blue = 255}));
    // Red is the lowest byte and blue the highest of the three: 56, 34 and 12 read from the right.
    EXPECT_EQ(colourNumber(u"&H00123456&"), (ColourNumber{.red = 0x56, .green = 0x34, .blue = 0x12}));
    EXPECT_EQ(colourNumber(u"FALSE"), ColourNumber{});
    EXPECT_EQ(colourNumber(u""), ColourNumber{});
    // Nine hex digits exceed 32 bits, so the text counts as no colour.
    EXPECT_EQ(colourNumber(u"&H1FFFFFFFF&"), ColourNumber{});
    EXPECT_EQ(colourValue(255, 0, 0), 255u);
    EXPECT_EQ(colourValue(0, 0, 255), 0xFF0000u);
}

TEST(ReceptionTextTest, SlidersFollowOnlyTheWindowsOwnColourForm) {
    // The first slider fills the highest byte, so the order is blue, green, red.
    EXPECT_EQ(colourTextOfSliders({255, 0, 0}), "&H00FF0000&");
    EXPECT_EQ(colourTextOfSliders({0x0A, 0xB0, 0x01}), "&H000AB001&");
    EXPECT_EQ(slidersOfColourText(u"&H000000FF&"), (SliderColour{0, 0, 255}));
    // Hex digits may be lower case, but the prefix must be "&H" as written.
    EXPECT_EQ(slidersOfColourText(u"&H00ff8001&"), (SliderColour{255, 128, 1}));
    for (const char16_t* text : {u"&H8000000F&", u"&h000000FF&", u"255", u"&H000000FF", u"&H000000FF&x", u""})
        EXPECT_FALSE(slidersOfColourText(QStringView(text))) << QString::fromUtf16(text).toStdString();
}

TEST(ReceptionTextTest, TheSixDigitBoxShowsAndWritesBlueGreenRed) {
    // The box shows the last six digits even of a system colour, which it may not change.
    EXPECT_EQ(hexBoxOfColourText(u"&H8000000F&"), "00000F");
    EXPECT_EQ(hexBoxOfColourText(u"&H000000FF&"), "0000FF");
    EXPECT_EQ(hexBoxOfColourText(u"255"), "");
    EXPECT_EQ(colourTextOfHexBox(u"&H00FFFFFF&", u"0000FF"), "&H000000FF&");
    // A system colour is left alone, and so is anything but six characters.
    EXPECT_FALSE(colourTextOfHexBox(u"&H8000000F&", u"0000FF"));
    EXPECT_FALSE(colourTextOfHexBox(u"&H00FFFFFF&", u"0000F"));
    EXPECT_FALSE(colourTextOfHexBox(u"&H00FFFFFF&", u"0000FFF"));
}

}  // namespace
}  // namespace kestal
