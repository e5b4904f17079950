/*
 * Pins down the arithmetic between a number, its eight switch values and the text of its box, with
 * no window involved. Switch lists start at bit 0, so 131 is 1, 1, 0, 0, 0, 0, 0, 1.
 */
#include "dil_switch_bits.h"

#include <gtest/gtest.h>

using namespace kestal;

namespace {

TEST(DilSwitchBits, SwitchesShowTheNumberBitByBit) {
    const std::pair<double, SwitchBank> cases[] = {
        {0, {0, 0, 0, 0, 0, 0, 0, 0}},   {5, {1, 0, 1, 0, 0, 0, 0, 0}},   {131, {1, 1, 0, 0, 0, 0, 0, 1}},
        {255, {1, 1, 1, 1, 1, 1, 1, 1}}, {1.5, {1, 0, 0, 0, 0, 0, 0, 0}}, {0.5, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& [number, switches] : cases) {
        EXPECT_EQ(switchesForNumber(number), switches) << number;
        // A fraction is lost in the switches (1.5 sets only bit 0), so only whole numbers are
        // expected back.
        if (number == static_cast<int>(number)) {
            EXPECT_EQ(numberFromSwitches(switches), number);
        }
    }
}

TEST(DilSwitchBits, TheLeftHalfTurnsASwitchOn) {
    EXPECT_EQ(switchValueAtRelease(0, 47), 1);
    // 23.5 is exactly half of 47 and still counts as on.
    EXPECT_EQ(switchValueAtRelease(23.5, 47), 1);
    EXPECT_EQ(switchValueAtRelease(24, 47), 0);
    EXPECT_EQ(switchValueAtRelease(-3, 47), 1);
    EXPECT_EQ(switchValueAtRelease(60, 47), 0);
}

TEST(DilSwitchBits, NumberBoxesSettleOnANumberUpTo255) {
    // A whole number above 255 loses leading digits: 256 leaves 56, and 300 leaves 00, which reads
    // as 0.
    const std::pair<const char*, const char*> cases[] = {
        {"5", "5"},
        {"255", "255"},
        {"07", "7"},
        {"", "0"},
        {"abc", "0"},
        {"12abc", "12"},
        {"300", "0"},
        {"256", "56"},
        {"1234", "234"},
        {"999", "99"},
        {"-5", "0"},
        {"0", "0"},
        {"1.5", "1.5"},
        {" 42", "42"},
        {"&HFF", "255"},
        {"1e3", "0"},
        {"4000", "0"},
        {"99999999999999999999", "20"},
        // Its last three characters read back as a longer text, and so on for ever: no number.
        {"12.75", "0"},
    };
    for (const auto& [typed, settled] : cases)
        EXPECT_EQ(tidyNumberBoxText(QString::fromLatin1(typed)), QString::fromLatin1(settled)) << typed;
}

}  // namespace
