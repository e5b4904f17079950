/*
 * Checks how a version list is split into lines and how one line becomes a version number, a
 * failure text or an ignored entry. The parameterised cases compare kind, number and failure text;
 * the plain tests cover the splitter and the field texts kept beside the number.
 */
#include "version_list.h"

#include <gtest/gtest.h>

namespace kestal {
namespace {

struct LineCase {
    const char* line;
    VersionLine::Kind kind;
    // Compared only for Kind::Version; the 0 in the other rows is a filler.
    qint32 value;
    const char* failure;
};

class VersionLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(VersionLineTest, EvaluatesOneLine) {
    const LineCase& c = GetParam();
    const VersionLine line = evaluateVersionLine(QString::fromLatin1(c.line));
    EXPECT_EQ(line.kind, c.kind) << c.line;
    if (c.kind == VersionLine::Kind::Version)
        EXPECT_EQ(line.value, c.value) << c.line;
    // Checked for each kind, so a Version or Ignored line must leave the failure text empty.
    EXPECT_EQ(line.failure, QString::fromLatin1(c.failure)) << c.line;
}

using Kind = VersionLine::Kind;
INSTANTIATE_TEST_SUITE_P(
    Lines, VersionLineTest,
    ::testing::Values(LineCase{"KESTAL,3,1,5", Kind::Version, 30105, ""},
                      LineCase{"KESTAL,3,01,05", Kind::Version, 30105, ""},
                      LineCase{"TZ4, 1 , 5 ,3 ,extra,fields", Kind::Version, 10503, ""},
                      // Versions are 32-bit: major 4 and far above no longer overflow.
                      LineCase{"KESTAL,4,0,0", Kind::Version, 40000, ""},
                      LineCase{"NOVBRIDGE,214748,36,47", Kind::Version, 2147483647, ""},
                      LineCase{"PLTBRIDGE,214748,36,48", Kind::Failed, 0, "Overflow"},
                      LineCase{"KVHS,1e400,0,0", Kind::Failed, 0, "Overflow"},
                      LineCase{"KVHS,-1,0,0", Kind::Version, -10000, ""},
                      // The sum is rounded halves to even.
                      LineCase{"KVHS,1,0,2.5", Kind::Version, 10002, ""},
                      LineCase{"KVHS,1,0,3.5", Kind::Version, 10004, ""},
                      LineCase{"TZ4,1,5", Kind::Failed, 0, "Type mismatch"},
                      LineCase{"TZ4,1,5,", Kind::Failed, 0, "Type mismatch"},
                      LineCase{"TZ4,1,5,x", Kind::Failed, 0, "Type mismatch"},
                      LineCase{"TZ4,1,5,inf", Kind::Failed, 0, "Type mismatch"},
                      LineCase{"TZ4,0x10,5,1", Kind::Failed, 0, "Type mismatch"},
                      // Keys count exactly: case and blanks matter; other keys are ignored.
                      LineCase{" KESTAL,3,1,5", Kind::Ignored, 0, ""},
                      LineCase{"kestal,3,1,5", Kind::Ignored, 0, ""},
                      LineCase{"OTHER,x,y", Kind::Ignored, 0, ""}, LineCase{"", Kind::Ignored, 0, ""},
                      LineCase{"<!DOCTYPE HTML>", Kind::Ignored, 0, ""}));

TEST(VersionListTest, LinesEndWithCrLfOrLf) {
    EXPECT_EQ(versionListLines(QString()), QStringList());
    // A line ending at the very end leaves an empty last line, whereas the null text above gives
    // no line at all.
    EXPECT_EQ(versionListLines(QStringLiteral("A\r\nB\nC\r\n")),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QString()}));
    // A lone carriage return is part of the line.
    EXPECT_EQ(versionListLines(QStringLiteral("A\rB")), QStringList{QStringLiteral("A\rB")});
}

TEST(VersionListTest, KeepsTheFieldsAsWritten) {
    // The blank and the leading zeros must survive in the texts, although the number drops them.
    const VersionLine line = evaluateVersionLine(QStringLiteral("KESTAL, 3,01,05"));
    EXPECT_EQ(line.key, VersionListKey::Program);
    EXPECT_EQ(line.major, QStringLiteral(" 3"));
    EXPECT_EQ(line.minor, QStringLiteral("01"));
    EXPECT_EQ(line.revision, QStringLiteral("05"));
}

}  // namespace
}  // namespace kestal
