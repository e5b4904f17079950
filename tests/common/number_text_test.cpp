#include "common/number_text.h"

#include <gtest/gtest.h>

using namespace kestal;

TEST(NumberText, SpacedAndPlainForms) {
    struct Case {
        qint64 value;
        const char* spaced;
        const char* plain;
    };
    for (const Case& c :
         {Case{34, " 34", "34"}, Case{0, " 0", "0"}, Case{-5, "-5", "-5"}, Case{32768, " 32768", "32768"}}) {
        EXPECT_EQ(spacedNumber(c.value), QString::fromLatin1(c.spaced)) << c.value;
        EXPECT_EQ(plainNumber(c.value), QString::fromLatin1(c.plain)) << c.value;
    }
    EXPECT_EQ(QStringLiteral("add:") + spacedNumber(qint64(34)), QStringLiteral("add: 34"));
    EXPECT_EQ(QStringLiteral("eadd ") + spacedNumber(qint64(255)), QStringLiteral("eadd  255"));
    EXPECT_EQ(spacedNumber(2.5), QStringLiteral(" 2.5"));
    EXPECT_EQ(spacedNumber(-0.25), QStringLiteral("-0.25"));
    EXPECT_EQ(spacedNumber(7.0), QStringLiteral(" 7"));
}

TEST(NumberText, NumericValueReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    };
    for (const Case& c : {Case{"12", 12}, Case{"  12", 12}, Case{" 7abc", 7}, Case{"-3.5x", -3.5},
                          Case{"+4", 4}, Case{"abc", 0}, Case{"", 0}, Case{"&H1F", 31}, Case{"&hff ", 255},
                          Case{"&O17", 15}, Case{".5", 0.5}, Case{"1e3", 1000}, Case{"2e", 2}, Case{"-", 0},
                          Case{".", 0}, Case{"12.", 12}, Case{"07", 7}, Case{"1,5", 1}}) {
        EXPECT_DOUBLE_EQ(numericValue(QString::fromLatin1(c.text)), c.value) << c.text;
    }
}

TEST(NumberText, NumericValueCanIgnoreBlanksAnywhere) {
    struct Case {
        const char* text;
        double leading;
        double anywhere;
    };
    for (const Case& c : {Case{"1 2", 1, 12}, Case{"\t1\n2 5", 1, 125}, Case{" - 4", 0, -4},
                          Case{"&H 1F", 0, 31}, Case{"3\r4", 3, 3}, Case{"1 .5", 1, 1.5}, Case{"", 0, 0}}) {
        EXPECT_DOUBLE_EQ(numericValue(QString::fromLatin1(c.text)), c.leading) << c.text;
        EXPECT_DOUBLE_EQ(numericValue(QString::fromLatin1(c.text), NumberBlanks::Anywhere), c.anywhere)
            << c.text;
    }
}

TEST(NumberText, NumericTextIsOneWholeNumber) {
    struct Case {
        const char* text;
        bool numeric;
    };
    for (const Case& c : {Case{"12", true},   Case{" 12 ", true}, Case{"-3.5", true}, Case{".5", true},
                          Case{"12.", true},  Case{"1e3", true},  Case{"&H1F", true}, Case{"&o17", true},
                          Case{"", false},    Case{"  ", false},  Case{"abc", false}, Case{"7abc", false},
                          Case{"1 2", false}, Case{".", false},   Case{"-", false},   Case{"2e", false},
                          Case{"&H", false},  Case{"&HG", false}, Case{"&O8", false}, Case{"1,5", false}}) {
        EXPECT_EQ(isNumericText(QString::fromLatin1(c.text)), c.numeric) << c.text;
    }
}

TEST(NumberText, HexValue) {
    EXPECT_DOUBLE_EQ(hexValue(u"3FF05"), 0x3FF05);
    EXPECT_DOUBLE_EQ(hexValue(u"fa"), 250);
    EXPECT_DOUBLE_EQ(hexValue(u"zz"), 0);
    EXPECT_DOUBLE_EQ(hexValue(u"12G4"), 0x12);
}

TEST(NumberText, LeadingHexValueStopsAtTheFirstOtherCharacter) {
    EXPECT_EQ(leadingHexValue(u"41G00000"), 0x41u);
    EXPECT_EQ(leadingHexValue(u"fFfFfFfF"), 0xFFFFFFFFu);
    EXPECT_EQ(leadingHexValue(u"123456789"), 0x12345678u) << "eight digits at most";
    EXPECT_EQ(leadingHexValue(u" 1"), 0u) << "no blanks skipped";
    EXPECT_EQ(leadingHexValue(u"-1"), 0u) << "no sign";
    EXPECT_EQ(leadingHexValue(u""), 0u);
}

TEST(NumberText, RoundHalfEven) {
    struct Case {
        double value;
        qint64 rounded;
    };
    for (const Case& c :
         {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{25.5, 26}, Case{76.5, 76}, Case{178.5, 178},
          Case{50 * 2.55, 127}, Case{90 * 2.55, 229}, Case{0.49, 0}, Case{100 * 2.55, 255}}) {
        EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
    }
}

TEST(NumberText, HexTextIsUpperCaseWithLeadingZeros) {
    const uint8_t bytes[] = {0x00, 0x0A, 0xFF, 0x5c};
    EXPECT_EQ(hexText(bytes, 4), QStringLiteral("000AFF5C"));
}
