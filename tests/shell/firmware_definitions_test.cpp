/*
 * Checks how firmware source text is split into words and lines and how version digits are
 * gathered from its definitions; a text without the needed definitions gives no version.
 */
#include "firmware_definitions.h"

#include <gtest/gtest.h>

using namespace kestal;

namespace {

TEST(SplitWords, KeepsEmptyWordsAndTheRestInTheLast) {
    EXPECT_EQ(splitWords(u"a  b c", 10), (QStringList{"a", "", "b", "c"}));
    EXPECT_EQ(splitWords(u"a b c d", 2), (QStringList{"a", "b c d"}));
    EXPECT_EQ(splitWords(u"", 10), QStringList{""});
}

TEST(TextLines, EndAtEveryKindOfLineEnd) {
    // A carriage return and line feed count as one end, and the last line feed adds no empty line.
    EXPECT_EQ(textLines(u"a\r\nb\nc\rd\n"), (QStringList{"a", "b", "c", "d"}));
}

TEST(BridgeVersionText, TheLastDeclarationWins) {
    const QString text = QStringLiteral(
        "// versions\r\n"
        "#define versionStr \"1.01.00\"\r\n"
        "#define VersionStr \"9.99.99\"\r\n"
        "#define  versionStr \"8.88.88\"\r\n"
        "const versionStr \"1.02.03\" // current\r\n");
    EXPECT_EQ(bridgeVersionText(text), QStringLiteral("10203"));
    EXPECT_EQ(bridgeVersionText(u"#define versionStr\n"), std::nullopt);
    EXPECT_EQ(bridgeVersionText(u""), std::nullopt);
}

TEST(DmxVersionText, NeedsExactlyThreeDefinitions) {
    const QString full = QStringLiteral(
        "#define\tVERSIONMAJ\t(2)\n"
        "#Define versionMin 0x0A\n"
        "#define VERSIONREV  7 // two blanks fold into one\n"
        "#define VERSIONBUILD 99\n");
    // Parentheses go and 0x0A reads as 10, so 2, 10 and 7 join to 2107; VERSIONBUILD adds nothing.
    EXPECT_EQ(dmxVersionText(full), QStringLiteral("2107"));
    EXPECT_EQ(dmxVersionText(u"#define VERSIONMAJ 2\n#define VERSIONMIN 1\n"), std::nullopt);
    // Three blanks fold into two, which leaves an empty word: that line is no definition.
    EXPECT_EQ(dmxVersionText(u"#define VERSIONMAJ 2\n#define VERSIONMIN 1\n#define   VERSIONREV 3\n"),
              std::nullopt);
    // Lines are counted, not names: the second VERSIONMAJ completes the three and wins, and the
    // revision stays 0.
    EXPECT_EQ(dmxVersionText(u"#define VERSIONMAJ 1\n#define VERSIONMAJ 2\n#define VERSIONMIN 3\n"),
              QStringLiteral("230"));
}

}  // namespace
