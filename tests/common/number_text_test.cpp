/*
 * Checks the conversions between numbers and the text the program reads and writes. numericValue,
 * readNumber and readWholeNumber take the number a text begins with and let the rest go, while
 * isNumericText, readNumberText and readWholeNumberText want the whole text to be one. The
 * readings carry a kind, so that no number, a number and one too large stay apart, where
 * numericValue gives just a value. The range checks fold both failures and a number out of bounds
 * into one empty result.
 */
#include "common/number_text.h"

#include <gtest/gtest.h>
#include <limits>

using namespace kestal;

// In the spaced form a number that is not negative, zero included, has a blank where a minus would
// stand.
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
    // The blank is added whatever stands before the number, so a label that ends in a blank of its
    // own shows two.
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
    // The reader keeps the longest beginning that forms a number: 2e gives 2 because an exponent
    // needs digits, and 1,5 gives 1 because the decimal mark is the point. A leading zero does not
    // mean octal, but &O does, so &O17 is 1 * 8 + 7 = 15.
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
    // Blanks before the number are skipped in both modes. By default a blank inside ends the
    // number, so the second text gives 1, while Anywhere drops the tab, line feed and space and
    // reads 125. A blank right after a sign or &H leaves no number by default, hence 0.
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
    // Some texts that numericValue reads from the front fail here: 7abc, 1 2, 2e and 1,5. A base
    // prefix needs a digit of its own base after it, so &HG and &O8 are refused.
    for (const Case& c : {Case{"12", true},   Case{" 12 ", true}, Case{"-3.5", true}, Case{".5", true},
                          Case{"12.", true},  Case{"1e3", true},  Case{"&H1F", true}, Case{"&o17", true},
                          Case{"", false},    Case{"  ", false},  Case{"abc", false}, Case{"7abc", false},
                          Case{"1 2", false}, Case{".", false},   Case{"-", false},   Case{"2e", false},
                          Case{"&H", false},  Case{"&HG", false}, Case{"&O8", false}, Case{"1,5", false}}) {
        EXPECT_EQ(isNumericText(QString::fromLatin1(c.text)), c.numeric) << c.text;
    }
    // Line breaks around the number are blanks too; a number too large to hold is a number, which every
    // range check then refuses.
    for (const char* numeric : {"\r\n12\n", "1e999", "-1e999", "&HFFFFFFFFFFFFFFFFFFFF"})
        EXPECT_TRUE(isNumericText(QString::fromLatin1(numeric))) << numeric;
}

TEST(NumberText, HexValue) {
    // The text carries no &H, and reading stops at the first character that is no hex digit: 12G4
    // gives 0x12, and zz, with nothing before the stop, gives 0.
    EXPECT_DOUBLE_EQ(hexValue(u"3FF05"), 0x3FF05);
    EXPECT_DOUBLE_EQ(hexValue(u"fa"), 250);
    EXPECT_DOUBLE_EQ(hexValue(u"zz"), 0);
    EXPECT_DOUBLE_EQ(hexValue(u"12G4"), 0x12);
}

TEST(NumberText, LeadingHexValueStopsAtTheFirstOtherCharacter) {
    EXPECT_EQ(leadingHexValue(u"41G00000"), 0x41u);
    EXPECT_EQ(leadingHexValue(u"fFfFfFfF"), 0xFFFFFFFFu);
    // Eight hex digits fill 32 bits, so leaving the ninth unread keeps the value from overflowing.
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
    // Ties go to the even neighbour, 2.5 to 2 and 3.5 to 4. The products only look like ties: 2.55
    // is stored slightly low, so 50 * 2.55 falls just under 127.5 and gives 127, where a true tie
    // would give 128. In the same way 90 * 2.55 gives 229 and not 230.
    for (const Case& c :
         {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{25.5, 26}, Case{76.5, 76}, Case{178.5, 178},
          Case{50 * 2.55, 127}, Case{90 * 2.55, 229}, Case{0.49, 0}, Case{100 * 2.55, 255}}) {
        EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
    }
    // Beyond 64 bits it saturates, infinity too, so a range check after it still refuses the value.
    EXPECT_EQ(roundHalfEven(std::numeric_limits<double>::infinity()), std::numeric_limits<qint64>::max());
    // The limits have to be handled before any conversion, as turning a double beyond the range
    // into an integer is undefined in C++.
    EXPECT_EQ(roundHalfEven(-std::numeric_limits<double>::infinity()), std::numeric_limits<qint64>::min());
}

TEST(NumberText, HexTextIsUpperCaseWithLeadingZeros) {
    const uint8_t bytes[] = {0x00, 0x0A, 0xFF, 0x5c};
    EXPECT_EQ(hexText(bytes, 4), QStringLiteral("000AFF5C"));
}

// The three readings of one text: no number, a number, a number too large to hold.
TEST(NumberText, ReadingTellsNoNumberANumberAndTooLargeApart) {
    constexpr auto None = NumberKind::None;
    constexpr auto Number = NumberKind::Number;
    constexpr auto TooLarge = NumberKind::TooLarge;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    struct Case {
        const char* text;
        NumberKind kind;
        double value;  // readNumber
        NumberKind wholeKind;
        qint64 whole;    // readWholeNumber, halves to even
        double lenient;  // numericValue
    };
    // The whole reading cannot go by way of the double: 9223372036854775807 and
    // 9223372036854775808 become the same double, yet the first still fits 64 bits and the second
    // is TooLarge. 1e30 is a Number as a double and TooLarge as a whole number. A value too small
    // to hold, 1e-400, is the number 0 and not a failure.
    for (const Case& c : {
             Case{"abc", None, 0, None, 0, 0},
             Case{"", None, 0, None, 0, 0},
             Case{"   ", None, 0, None, 0, 0},
             Case{"-", None, 0, None, 0, 0},
             Case{"&H", None, 0, None, 0, 0},
             Case{" 12 ", Number, 12, Number, 12, 12},
             Case{"7abc", Number, 7, Number, 7, 7},
             Case{"2.5", Number, 2.5, Number, 2, 2.5},
             Case{"&HFF", Number, 255, Number, 255, 255},
             Case{"1e-400", Number, 0, Number, 0, 0},
             Case{"1e30", Number, 1e30, TooLarge, 0, 1e30},
             Case{"-1e30", Number, -1e30, TooLarge, 0, -1e30},
             Case{"1e400", TooLarge, 0, TooLarge, 0, kInf},
             Case{"-1e400", TooLarge, 0, TooLarge, 0, -kInf},
             Case{"99999999999999999999", Number, 1e20, TooLarge, 0, 1e20},
             Case{"9223372036854775807", Number, 9223372036854775807.0, Number, kMax, 9223372036854775807.0},
             Case{"9223372036854775808", Number, 9223372036854775808.0, TooLarge, 0, 9223372036854775808.0},
             Case{"-9223372036854775808", Number, -9223372036854775808.0, Number, kMin,
                  -9223372036854775808.0},
             Case{"-9223372036854775809", Number, -9223372036854775808.0, TooLarge, 0,
                  -9223372036854775808.0},
             Case{"&H7FFFFFFFFFFFFFFF", Number, 9223372036854775807.0, Number, kMax, 9223372036854775807.0},
             Case{"&H8000000000000000", Number, 9223372036854775808.0, TooLarge, 0, 9223372036854775808.0},
         }) {
        const QString text = QString::fromLatin1(c.text);
        const NumberReading reading = readNumber(text);
        EXPECT_EQ(reading.kind, c.kind) << c.text;
        // A reading of kind None or TooLarge has the value 0, so the kind must be looked at before
        // the value.
        EXPECT_DOUBLE_EQ(reading.value, c.value) << c.text;
        const WholeNumberReading whole = readWholeNumber(text);
        EXPECT_EQ(whole.kind, c.wholeKind) << c.text;
        EXPECT_EQ(whole.value, c.whole) << c.text;
        // Compared exactly, since EXPECT_DOUBLE_EQ would take the largest finite double for
        // infinity.
        EXPECT_EQ(numericValue(text), c.lenient) << c.text;
    }
}

TEST(NumberText, WholeNumbersRoundAsAsked) {
    struct Case {
        const char* text;
        qint64 halfEven;
        qint64 towardZero;
        qint64 down;
    };
    // TowardZero and Down part below zero: -2.5 gives -2 and -3, and -0.4 gives 0 and -1. The x of
    // 7.9x is dropped before the rounding.
    for (const Case& c : {Case{"2.5", 2, 2, 2}, Case{"3.5", 4, 3, 3}, Case{"-2.5", -2, -2, -3},
                          Case{"-0.4", 0, 0, -1}, Case{"7.9x", 8, 7, 7}}) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(readWholeNumber(text, WholeRounding::HalfEven).value, c.halfEven) << c.text;
        EXPECT_EQ(readWholeNumber(text, WholeRounding::TowardZero).value, c.towardZero) << c.text;
        EXPECT_EQ(readWholeNumber(text, WholeRounding::Down).value, c.down) << c.text;
    }
    EXPECT_EQ(readWholeNumber(u"1 2", WholeRounding::HalfEven, NumberBlanks::Anywhere).value, 12);
}

// A range refuses no number, a number outside it and a number too large alike.
TEST(NumberText, WholeNumberInRange) {
    struct Case {
        const char* text;
        std::optional<qint64> room;  // 0..1000
    };
    // Rounding comes before the range check: 999.6 becomes 1000 and passes, 1000.5 goes to the
    // even 1000 and passes, 1000.6 becomes 1001 and is refused. Both bounds belong to the range.
    for (const Case& c :
         {Case{"abc", {}}, Case{"", {}}, Case{" 12 ", 12}, Case{"1e30", {}}, Case{"-1e30", {}},
          Case{"99999999999999999999", {}}, Case{"1000", 1000}, Case{"1001", {}}, Case{"0", 0},
          Case{"-1", {}}, Case{"1e400", {}}, Case{"999.6", 1000}, Case{"1000.5", 1000}, Case{"1000.6", {}}}) {
        EXPECT_EQ(wholeNumberIn(QString::fromLatin1(c.text), 0, 1000), c.room) << c.text;
    }
}

// What a box holds is its whole text: a number with anything but blanks after it is no number, and a
// whole number has no fraction.
TEST(NumberText, ABoxHoldsANumberOnlyWhenItsWholeTextIsOne) {
    constexpr auto None = NumberKind::None;
    constexpr auto Number = NumberKind::Number;
    constexpr auto TooLarge = NumberKind::TooLarge;
    struct Case {
        const char* text;
        NumberKind kind;  // readNumberText
        double value;
        NumberKind wholeKind;  // readWholeNumberText
        qint64 whole;
    };
    // A fraction makes the whole reading None instead of being rounded, so 12.7 fails where
    // readWholeNumber would give 13. The value counts and not the spelling: 12.0 and 1e2 are
    // whole. Hex is written with &H, so 0x20 is refused, and so is a closing &.
    for (const Case& c : {
             Case{"", None, 0, None, 0},
             Case{"   ", None, 0, None, 0},
             Case{"abc", None, 0, None, 0},
             Case{"0x20", None, 0, None, 0},
             Case{" 12abc", None, 0, None, 0},
             Case{"1 2", None, 0, None, 0},
             Case{"12-", None, 0, None, 0},
             Case{"&H8000000F&", None, 0, None, 0},
             Case{" 12 ", Number, 12, Number, 12},
             Case{"\t-7\t", Number, -7, Number, -7},
             Case{"12.7", Number, 12.7, None, 0},
             Case{"-33.9", Number, -33.9, None, 0},
             Case{"12.0", Number, 12, Number, 12},
             Case{"1e2", Number, 100, Number, 100},
             Case{"&H20", Number, 32, Number, 32},
             Case{"1e30", Number, 1e30, TooLarge, 0},
             Case{"1e400", TooLarge, 0, TooLarge, 0},
             Case{"99999999999999999999", Number, 1e20, TooLarge, 0},
         }) {
        const QString text = QString::fromLatin1(c.text);
        const NumberReading reading = readNumberText(text);
        EXPECT_EQ(reading.kind, c.kind) << c.text;
        EXPECT_DOUBLE_EQ(reading.value, c.value) << c.text;
        const WholeNumberReading whole = readWholeNumberText(text);
        EXPECT_EQ(whole.kind, c.wholeKind) << c.text;
        EXPECT_EQ(whole.value, c.whole) << c.text;
    }
    // The empty result does not tell a number out of range from a fraction or from no number at
    // all.
    for (const char* refused : {"300", "-1", "abc", "12.7", "", "12abc", "1e400"})
        EXPECT_EQ(wholeNumberTextIn(QString::fromLatin1(refused), 0, 254), std::nullopt) << refused;
    EXPECT_EQ(wholeNumberTextIn(u" 254 ", 0, 254), 254);
    EXPECT_EQ(wholeNumberRefusal(QStringLiteral("Height (Pixels)"), 1, 999999),
              "Height (Pixels) must be a whole number from 1 to 999999.");
    EXPECT_EQ(numberRefusal(QStringLiteral("Latitude"), -90, 90),
              "Latitude must be a number from -90 to 90.");
}

// The test has to compare with 0 to 9 rather than ask QChar::isDigit, which also accepts the
// Arabic-Indic digit tried last. Leading zeros are allowed, as in 0042.
TEST(NumberText, PlainDigitsAreDigitsOnly) {
    for (const char* plain : {"0", "7", "0042", "255"})
        EXPECT_TRUE(isPlainDigits(QString::fromLatin1(plain))) << plain;
    for (const char* other : {"", " 7", "7 ", "4.", "1e2", "&H10", "-4", "+4"})
        EXPECT_FALSE(isPlainDigits(QString::fromLatin1(other))) << other;
    // Digits of other scripts are no digits a device reads.
    EXPECT_FALSE(isPlainDigits(QStringLiteral("\u0664")));
}
