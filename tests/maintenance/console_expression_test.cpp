/*
 * Checks the text handling behind a command console: evaluating typed expressions, reading binary
 * digits, rewriting a line before it is sent, reading a clock trim and recalling earlier lines.
 * The first four are table tests, in which each row pairs an input with its exact result, and an
 * empty optional stands for input that must be refused. Rewriting builds on the first two, turning
 * binary literals into decimal before it evaluates an expression. The history tests instead drive
 * one object through a sequence of calls, where the order decides the outcome.
 */
#include "console_expression.h"
#include "bridge_service_records.h"
#include "command_history.h"

#include <gtest/gtest.h>
#include <QString>
#include <array>

using namespace kestal;

namespace {

struct ExpressionCase {
    const char* text;
    std::optional<double> value;
};

// The test framework finds this by argument lookup, so it must stay in the namespace of its type.
// A failing row is then named by its text instead of a dump of the struct's bytes.
void PrintTo(const ExpressionCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class ExpressionTest : public ::testing::TestWithParam<ExpressionCase> {};

TEST_P(ExpressionTest, Evaluates) {
    const ExpressionCase c = GetParam();
    const std::optional<double> value = evaluateExpression(QString::fromLatin1(c.text));
    // Stops here on a mismatch, because the comparison below reads both optionals and reading an
    // empty one is undefined.
    ASSERT_EQ(value.has_value(), c.value.has_value());
    if (value) {
        EXPECT_DOUBLE_EQ(*value, *c.value);
    }
}

// An empty optional, the expected result of every refused expression.
const std::optional<double> kError;

// Powers group from the left: 2^3^2 is 8^2 = 64. Integer division and Mod round their operands
// first, halves to the even number, so 2.5\1 is 2, 3.5\1 is 4 and 5.5 Mod 2 is 6 Mod 2 = 0; the
// quotient is cut towards zero, so -7\2 is -3. Precedence shows in 10\3*2, which is 10\6 = 1, and
// in 10 Mod 7\2, which is 10 Mod 3 = 1. Hex literals are unsigned up to eight digits, but
// 3000000000 is too large an operand for integer division.
INSTANTIATE_TEST_SUITE_P(
    Table, ExpressionTest,
    ::testing::Values(
        // Precedence, highest first: ^, unary minus, * /, \, Mod, + -.
        ExpressionCase{"255*0.5", 127.5}, ExpressionCase{"1+2*3", 7.0}, ExpressionCase{"(1+2)*3", 9.0},
        ExpressionCase{"-2^2", -4.0}, ExpressionCase{"2^-1", 0.5}, ExpressionCase{"2^3^2", 64.0},
        ExpressionCase{"2*3^2", 18.0}, ExpressionCase{"7\\2", 3.0}, ExpressionCase{"-7\\2", -3.0},
        ExpressionCase{"2.5\\1", 2.0}, ExpressionCase{"3.5\\1", 4.0}, ExpressionCase{"6*5\\4", 7.0},
        ExpressionCase{"10\\3*2", 1.0}, ExpressionCase{"7 Mod 3", 1.0}, ExpressionCase{"-7 mod 3", -1.0},
        ExpressionCase{"10 Mod 7\\2", 1.0}, ExpressionCase{"1+7 MOD 4", 4.0},
        ExpressionCase{"5.5 Mod 2", 0.0}, ExpressionCase{"1-2-3", -4.0}, ExpressionCase{"8/2/2", 2.0},
        ExpressionCase{"--3", 3.0}, ExpressionCase{" 1.5e2 + .5 ", 150.5}, ExpressionCase{"1E-2", 0.01},
        ExpressionCase{"&HFF", 255.0}, ExpressionCase{"&h10+1", 17.0},
        ExpressionCase{"&HFFFFFFFF", 4294967295.0},
        // Errors: names, calls, strings, division by zero, overflow, broken syntax, too deep.
        ExpressionCase{"", kError}, ExpressionCase{"x", kError}, ExpressionCase{"abs(1)", kError},
        ExpressionCase{"CreateObject(\"WScript.Shell\")", kError}, ExpressionCase{"1/0", kError},
        ExpressionCase{"1\\0", kError}, ExpressionCase{"1 Mod 0", kError}, ExpressionCase{"0^-1", kError},
        ExpressionCase{"(-8)^(1/3)", kError}, ExpressionCase{"10^400", kError},
        ExpressionCase{"1e999", kError}, ExpressionCase{"3000000000\\1", kError},
        ExpressionCase{"&H123456789", kError}, ExpressionCase{"&H", kError}, ExpressionCase{"(1+2", kError},
        ExpressionCase{"1+", kError}, ExpressionCase{"1 2", kError}, ExpressionCase{"5 Mod3", kError},
        ExpressionCase{"1e", kError}, ExpressionCase{"1 & 2", kError}));

// Parentheses and unary minus signs both count as nesting. The inputs of 100000 levels must come
// back as an ordinary refusal; a parser that recursed without a limit could exhaust the stack on
// them.
TEST(ExpressionTest, NestingDeeperThanTheLimitIsRefused) {
    const auto nested = [](int depth) {
        return QString(depth, u'(') + QStringLiteral("1") + QString(depth, u')');
    };
    EXPECT_EQ(evaluateExpression(nested(kMaxExpressionDepth - 1)), 1.0);
    EXPECT_EQ(evaluateExpression(nested(100000)), std::nullopt);
    EXPECT_EQ(evaluateExpression(QString(100000, u'-') + QStringLiteral("1")), std::nullopt);
}

// One third shows the cut at fifteen significant digits, and 1E+20 shows that a whole value too
// long for them takes an exponent.
TEST(ExpressionValueTextTest, WholeValuesHaveNoPointOthersUpToFifteenDigits) {
    EXPECT_EQ(expressionValueText(127.5), QStringLiteral("127.5"));
    EXPECT_EQ(expressionValueText(255), QStringLiteral("255"));
    EXPECT_EQ(expressionValueText(-3), QStringLiteral("-3"));
    EXPECT_EQ(expressionValueText(1.0 / 3), QStringLiteral("0.333333333333333"));
    EXPECT_EQ(expressionValueText(1e20), QStringLiteral("1E+20"));
}

struct BinaryCase {
    const char* digits;
    std::optional<qint32> value;
    BinToDecError error;
};

void PrintTo(const BinaryCase& c, std::ostream* out) {
    *out << '"' << c.digits << '"';
}

class BinToDecTest : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(BinToDecTest, ReadsBinaryDigits) {
    const BinaryCase c = GetParam();
    // Starts at a wrong value on purpose: a success must write None itself, and would fail the
    // check if it left the variable alone.
    BinToDecError error = BinToDecError::Overflow;
    EXPECT_EQ(BinToDec(QString::fromLatin1(c.digits), &error), c.value);
    EXPECT_EQ(error, c.error);
}

// The value sets the limit, not the number of digits: 31 ones give 2147483647, the largest qint32,
// and a one with 31 zeros is one more and overflows, while leading zeros are free. Empty text is
// 0, and a character other than 0 or 1, a space included, is an invalid argument.
INSTANTIATE_TEST_SUITE_P(
    Table, BinToDecTest,
    ::testing::Values(BinaryCase{"", 0, BinToDecError::None}, BinaryCase{"1010", 10, BinToDecError::None},
                      BinaryCase{"0000000000000000000000000000000000000000001", 1, BinToDecError::None},
                      BinaryCase{"1111111111111111111111111111111", 2147483647, BinToDecError::None},
                      BinaryCase{"10000000000000000000000000000000", std::nullopt, BinToDecError::Overflow},
                      BinaryCase{"0100000000000000000000000000000000", std::nullopt, BinToDecError::Overflow},
                      BinaryCase{"102", std::nullopt, BinToDecError::InvalidArgument},
                      BinaryCase{"1 1", std::nullopt, BinToDecError::InvalidArgument},
                      BinaryCase{"b1", std::nullopt, BinToDecError::InvalidArgument}));

struct RewriteCase {
    const char* line;
    const char* sent;
};

void PrintTo(const RewriteCase& c, std::ostream* out) {
    *out << '"' << c.line << '"';
}

class RewriteTest : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(RewriteTest, RewritesBinaryLiteralsThenExpressions) {
    EXPECT_EQ(rewriteConsoleLine(QString::fromLatin1(GetParam().line)), QString::fromLatin1(GetParam().sent));
}

// Both forms take the rest of the line. A bad binary literal is dropped with all that follows, and
// a question mark becomes a space followed by the value, or by nothing when evaluation fails, as
// for 1?2. The row dat:?&b11 needs the order of the two steps: it first becomes dat:?3 and then
// dat: 3.
INSTANTIATE_TEST_SUITE_P(
    Table, RewriteTest,
    ::testing::Values(RewriteCase{"dat:&b1010", "dat:10"}, RewriteCase{"dat:&B11", "dat:3"},
                      RewriteCase{"dat:&b12 x", "dat:"}, RewriteCase{"lev:?255*0.5", "lev: 127.5"},
                      RewriteCase{"lev:?x+1", "lev: "}, RewriteCase{"a?1?2", "a "},
                      RewriteCase{"dat:?&b11", "dat: 3"}, RewriteCase{"ro:7", "ro:7"}, RewriteCase{"", ""}));

struct TrimCase {
    const char* line;
    // Empty when the line holds no usable trim.
    std::optional<std::array<int, 3>> trim;  // seconds, byte 0, byte 1
};

void PrintTo(const TrimCase& c, std::ostream* out) {
    *out << '"' << c.line << '"';
}

class ClockTrimTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(ClockTrimTest, ReadsTheSecondsFromTheThirteenthCharacter) {
    const std::optional<ClockTrim> trim = clockTrimOf(QString::fromLatin1(GetParam().line));
    ASSERT_EQ(trim.has_value(), GetParam().trim.has_value());
    if (trim) {
        EXPECT_EQ((std::array<int, 3>{trim->seconds, trim->bytes[0], trim->bytes[1]}), *GetParam().trim);
    }
}

using Trim = std::array<int, 3>;
// The command word has 11 characters and the twelfth is skipped whatever it is, so =24 reads as
// 24. Seconds from 0 to 24 are accepted, and 24.5 is refused although it would round to 24. Halves
// round to the even number: 0.5 gives 0 and 1.5 gives 2. Zero gives two bytes of 0xFF; other
// values give 0x55 and the seconds less one, so 24 becomes 0x17.
INSTANTIATE_TEST_SUITE_P(
    Table, ClockTrimTest,
    ::testing::Values(
        TrimCase{"CLOCKADJUST", std::nullopt}, TrimCase{"CLOCKADJUST 25", std::nullopt},
        TrimCase{"CLOCKADJUST -1", std::nullopt}, TrimCase{"CLOCKADJUST 24.5", std::nullopt},
        // The argument is one number as a whole: nothing, text, or text after a number is none.
        TrimCase{"CLOCKADJUST ", std::nullopt}, TrimCase{"CLOCKADJUST abc", std::nullopt},
        TrimCase{"CLOCKADJUST 5abc", std::nullopt}, TrimCase{"CLOCKADJUST 1 2", std::nullopt},
        TrimCase{"CLOCKADJUSTX7ABC", std::nullopt}, TrimCase{"CLOCKADJUST  7 ", Trim{7, 0x55, 6}},
        TrimCase{"CLOCKADJUST 0", Trim{0, 0xFF, 0xFF}}, TrimCase{"CLOCKADJUST 0.4", Trim{0, 0xFF, 0xFF}},
        TrimCase{"CLOCKADJUST 0.5", Trim{0, 0xFF, 0xFF}}, TrimCase{"CLOCKADJUST 1", Trim{1, 0x55, 0}},
        TrimCase{"CLOCKADJUST 1.5", Trim{2, 0x55, 1}}, TrimCase{"CLOCKADJUST=24", Trim{24, 0x55, 0x17}}));

class CommandHistoryTest : public ::testing::Test {
  protected:
    // Sends a line in the two steps the history expects: it is recorded first, and then the
    // history is told that it has gone out.
    void send(const QString& line) {
        history.record(line);
        history.lineSent();
    }
    CommandHistory history;
};

TEST_F(CommandHistoryTest, KeepsTheTenMostRecentLinesNewestFirst) {
    for (int i = 1; i <= 11; ++i)
        send(QStringLiteral("line %1").arg(i));
    EXPECT_EQ(history.count(), 10);
    EXPECT_EQ(history.entries().first(), QStringLiteral("line 11"));
    EXPECT_EQ(history.entries().last(), QStringLiteral("line 2"));
    QStringList walked;
    // Eleven steps over ten entries, the last one to show the wrap. Up hands back each line with a
    // space added, which Down does not do.
    for (int i = 0; i < 11; ++i)
        walked.append(*history.up());
    EXPECT_EQ(walked.first(), QStringLiteral("line 11 "));
    EXPECT_EQ(walked[9], QStringLiteral("line 2 "));
    EXPECT_EQ(walked[10], QStringLiteral("line 11 ")) << "Up wraps after the oldest";
}

TEST_F(CommandHistoryTest, DownWalksBackAndWraps) {
    send(QStringLiteral("a"));
    send(QStringLiteral("b"));
    send(QStringLiteral("c"));
    EXPECT_EQ(history.down(), QStringLiteral("a")) << "from the start Down wraps to the oldest";
    EXPECT_EQ(history.down(), QStringLiteral("b"));
    EXPECT_EQ(history.down(), QStringLiteral("c"));
    // Down has just reached the newest line, which puts the walk back at its start, so Up gives
    // that same line again before moving on to b.
    EXPECT_EQ(history.up(), QStringLiteral("c "));
    EXPECT_EQ(history.up(), QStringLiteral("b "));
    EXPECT_TRUE(history.recalled());
}

TEST_F(CommandHistoryTest, RecalledEmptyAndRepeatedLinesAreNotStoredAgain) {
    send(QString());
    EXPECT_EQ(history.count(), 0);
    // With nothing stored, both directions return an empty optional, so a caller must test the
    // result before using it.
    EXPECT_EQ(history.up(), std::nullopt);
    EXPECT_EQ(history.down(), std::nullopt);
    send(QStringLiteral("a"));
    send(QStringLiteral("b"));
    // The same line twice in a row is stored once.
    send(QStringLiteral("b"));
    EXPECT_EQ(history.entries(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    history.down();  // recalls "a"
    // Sent just as it was recalled, so it is not stored, even though the newest entry is b.
    send(QStringLiteral("a"));
    EXPECT_EQ(history.entries(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    // Any other key ends the recalled state, so the same text now counts as typed and is stored.
    // An older equal entry does not prevent that; the list then holds a twice.
    history.otherKey();  // the user edits the line
    send(QStringLiteral("a"));
    EXPECT_EQ(history.entries(),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")}));
}

}  // namespace
