/*
 * Checks the conversion between Windows-1252 bytes and Unicode both ways, for single characters
 * and for whole strings.
 */
#include "common/windows1252.h"

#include <gtest/gtest.h>

using namespace kestal;

TEST(Windows1252, HighControlRangeMapsToItsCharacters) {
    struct Case {
        uchar code;
        char16_t unicode;
    };
    // 0x81 and 0x8D have no character assigned, so they map to the code point of equal value and
    // still convert back.
    for (const Case& c : {Case{0x80, 0x20AC}, Case{0x81, 0x0081}, Case{0x82, 0x201A}, Case{0x84, 0x201E},
                          Case{0x8D, 0x008D}, Case{0x99, 0x2122}, Case{0x9F, 0x0178}, Case{0x41, 0x41},
                          Case{0xA0, 0xA0}, Case{0xFF, 0xFF}, Case{0x00, 0x00}}) {
        EXPECT_EQ(windows1252ToUnicode(c.code).unicode(), c.unicode) << int(c.code);
        EXPECT_EQ(static_cast<uchar>(unicodeToWindows1252(QChar(c.unicode))), c.code) << int(c.code);
    }
}

TEST(Windows1252, EveryByteSurvivesARoundTrip) {
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    EXPECT_EQ(toWindows1252(fromWindows1252(all)), all);
}

TEST(Windows1252, CharactersOutsideTheSetBecomeQuestionMarks) {
    EXPECT_EQ(toWindows1252(u"a\u4E2Db\u0100"), QByteArray("a?b?"));
}
