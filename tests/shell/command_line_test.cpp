/*
 * Checks how the command-line arguments and the program's own file name together choose a start
 * mode and a project path. A table of named cases feeds one parameterised test, which parses a row
 * and compares the mode, the path and the words kept. Many rows sit close to another one, such as
 * a switch and the same letters inside a path, so a match that becomes too loose fails under a
 * telling name. A separate test covers the upgrade file name derived from the program's name.
 */
#include "command_line.h"

#include <gtest/gtest.h>

using namespace kestal;

namespace {

// The two inputs of the parser, then the mode and path expected. A path of {} stands for no
// project; QString compares null and empty as equal, so the rows do not tell these apart.
struct Case {
    const char* name;
    QStringList arguments;
    QString programFileName;
    StartMode mode;
    QString projectPath;
};

// Test names show the case's name, not its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineTest : public ::testing::TestWithParam<Case> {};

// Neither of the two upgrade names, so in rows with this name the arguments alone decide.
const QString kProgram = QStringLiteral("Kivo Zodazivu");

TEST_P(CommandLineTest, ChoosesTheMode) {
    const Case& c = GetParam();
    const CommandLine line = parseCommandLine(c.arguments, c.programFileName);
    EXPECT_EQ(line.mode, c.mode);
    EXPECT_EQ(line.projectPath, c.projectPath);
    // MakeHex keeps the whole list, the switch included: /MKHEX, fw.hex, /BR stay three words.
    EXPECT_EQ(line.words, c.mode == StartMode::MakeHex ? c.arguments : QStringList());
}

// /UPGRADE counts in mixed case and after a path, which it then drops; /mkhex in small letters is
// a path. The lambda makes the row name part of the test name, so it must be unique and hold no
// blanks.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        Case{"Nothing", {}, kProgram, StartMode::Normal, {}},
        Case{"QuotedPath",
             {QStringLiteral("\"/srv/My Projects/Office.kvd\"")},
             kProgram,
             StartMode::Normal,
             QStringLiteral("/srv/My Projects/Office.kvd")},
        Case{"UnquotedPathKeepsEveryCharacter",
             {QStringLiteral("/srv/Office.kvd")},
             kProgram,
             StartMode::Normal,
             QStringLiteral("/srv/Office.kvd")},
        Case{"OneQuoteIsPartOfThePath",
             {QStringLiteral("\"Office.kvd")},
             kProgram,
             StartMode::Normal,
             QStringLiteral("\"Office.kvd")},
        Case{"EmptyQuotesMeanTheDefault", {QStringLiteral("\"\"")}, kProgram, StartMode::Normal, {}},
        Case{"FolderNamedUpgradeOpensTheProject",
             {QStringLiteral("/home/upgrade/UPGRADE.kvd")},
             kProgram,
             StartMode::Normal,
             QStringLiteral("/home/upgrade/UPGRADE.kvd")},
        Case{"UpgradeSwitchInAnyCase", {QStringLiteral("/UpGrade")}, kProgram, StartMode::Upgrade, {}},
        Case{"UpgradeSwitchAfterAPath",
             {QStringLiteral("a.kvd"), QStringLiteral("/UPGRADE")},
             kProgram,
             StartMode::Upgrade,
             {}},
        Case{"RunAsTheDownloadedUpgrade", {}, QStringLiteral("kivoUpgrade"), StartMode::Upgrade, {}},
        Case{"RunAsTheDownloadedUpdate",
             {QStringLiteral("x.kvd")},
             QStringLiteral("kivoUpdate"),
             StartMode::Upgrade,
             {}},
        Case{"OtherCaseOfTheNameIsNoUpgrade", {}, QStringLiteral("KivoUpgrade"), StartMode::Normal, {}},
        Case{"MakeHexWithAFile",
             {QStringLiteral("/MKHEX"), QStringLiteral("fw.hex"), QStringLiteral("/BR")},
             kProgram,
             StartMode::MakeHex,
             {}},
        Case{"MakeHexAloneIsTheDeveloperModeWithoutAFile",
             {QStringLiteral("/MKHEX")},
             kProgram,
             StartMode::MakeHex,
             {}},
        Case{"MakeHexInOtherCaseIsAPath",
             {QStringLiteral("/mkhex"), QStringLiteral("fw.hex")},
             kProgram,
             StartMode::Normal,
             QStringLiteral("/mkhex")},
        Case{"SwitchAloneIsAPath",
             {QStringLiteral("/B1K")},
             kProgram,
             StartMode::Normal,
             QStringLiteral("/B1K")}),
    [](const auto& info) { return std::string(info.param.name); });

// Both upgrade names map to themselves; the ordinary program name gets kivoUpgrade.
TEST(UpgradeFileName, FollowsTheProgramsOwnName) {
    EXPECT_EQ(upgradeFileName(QStringLiteral("kivoUpdate")), QStringLiteral("kivoUpdate"));
    EXPECT_EQ(upgradeFileName(QStringLiteral("kivoUpgrade")), QStringLiteral("kivoUpgrade"));
    EXPECT_EQ(upgradeFileName(kProgram), QStringLiteral("kivoUpgrade"));
}

}  // namespace
