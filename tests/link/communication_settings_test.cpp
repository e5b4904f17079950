/*
 * Checks how the text of the communication settings boxes turns into port names, numbers and
 * option bits, and back again.
 */
#include "link/communication_settings.h"

#include <gtest/gtest.h>

using namespace kestal;

TEST(CommunicationSettings, ReadsPortsAndBitsAsTheBoxesHoldThem) {
    EXPECT_EQ(portOfEntry(QStringLiteral("COM12:")), 12);
    EXPECT_EQ(portOfEntry(QStringLiteral("COM3:")), 3);
    EXPECT_EQ(commPortEntry(3), "COM3:");
    EXPECT_TRUE(isUsbEntry(QStringLiteral("USB (SR)")));
    EXPECT_FALSE(isUsbEntry(QStringLiteral("COM1:")));

    struct Case {
        const char* text;
        int number;
        bool bit0;
        bool bit1;
    };
    // Number and bits read a fraction differently: 3.5 has the number 3 but the bits of 4, both
    // clear, while 2.5 gives 2 for each, as rounding halves to even would. Trailing letters are
    // ignored, and a value too large for an int counts as 0.
    const Case cases[] = {
        {"", 0, false, false},  {"3", 3, true, true},     {" 2", 2, false, true},
        {"4", 4, false, false}, {"2.5", 2, false, true},  {"3.5", 3, false, false},
        {"7x", 7, true, true},  {"abc", 0, false, false}, {"99999999999", 0, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(boxNumber(QString::fromLatin1(c.text)), c.number) << c.text;
        EXPECT_EQ(bridgeOptionBit(QString::fromLatin1(c.text), 0), c.bit0) << c.text;
        EXPECT_EQ(bridgeOptionBit(QString::fromLatin1(c.text), 1), c.bit1) << c.text;
    }
    EXPECT_EQ(bridgeOptionBits(true, false), 1);
    EXPECT_EQ(bridgeOptionBits(false, true), 2);
    EXPECT_EQ(bridgeOptionBits(true, true), 3);
}
