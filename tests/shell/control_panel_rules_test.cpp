/*
 * Checks the control panel's rules for texts and numbers as plain functions, without a window or a
 * device. Most tests walk a local table of inputs and expected results and put the input in a
 * trace, so a failure names its row. The rules apply at different moments, while a box is edited,
 * when it is left, and when a command line is built, so one text can pass one and fail another:
 * 300 is left as typed but refused on leaving.
 */
#include "control_panel_rules.h"

#include <gtest/gtest.h>

using namespace kestal;

namespace {

TEST(ControlPanelRulesTest, RoomBoxIsTidiedToANumber) {
    // No value means the text stays as typed. 1000 still stays, but 1001 is cut to its last three
    // characters and keeps its zeros as 001. Text without a number becomes 0.
    struct Case {
        QString typed;
        std::optional<QString> tidied;
    };
    const Case cases[] = {
        {"", std::nullopt}, {"7", std::nullopt},   {"300", std::nullopt}, {"1000", std::nullopt},
        {"abc", "0"},       {"12abc", "12"},       {"-5x", "-5"},         {"1234", "234"},
        {"1001", "001"},    {" 12", std::nullopt}, {"&H1Z", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(tidiedRoomText(c.typed), c.tidied);
    }
}

TEST(ControlPanelRulesTest, RoomBoxCheckOnLeaving) {
    // Room 0 gets an answer of its own, apart from refusal, so that the caller can ask before
    // going on.
    struct Case {
        QString text;
        RoomCheck check;
    };
    const Case cases[] = {
        {"1", RoomCheck::Accepted},
        {"255", RoomCheck::Accepted},
        {"0", RoomCheck::ZeroCaution},
        {"256", RoomCheck::Refused},
        {"300", RoomCheck::Refused},
        {"-1", RoomCheck::Refused},
        {"", RoomCheck::Refused},
        {"x", RoomCheck::Refused},
        // Only a whole room as the whole text: a fraction would be stored as the number in front.
        {"4.5", RoomCheck::Refused},
        {"0.4", RoomCheck::Refused},
        {" 12 ", RoomCheck::Accepted},
        {"12.0", RoomCheck::Accepted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(checkRoomText(c.text), c.check);
    }
}

TEST(ControlPanelRulesTest, OnlyNumbersTheBoxesCanAddressAreHandedToThem) {
    // No value means the number is not handed over. Rooms run from 0 to 255 and houses from 1, so
    // 0 is the row where the two differ. The huge rows must not wrap or overflow into the range.
    struct Case {
        QString text;
        std::optional<int> room;
        std::optional<int> house;
    };
    const Case cases[] = {
        {"0", 0, std::nullopt},
        {"1", 1, 1},
        {" 12", 12, 12},
        // Only a whole number as the whole text: the window handing it over shows no other room.
        {"12abc", std::nullopt, std::nullopt},
        {"13.5", std::nullopt, std::nullopt},
        {"255.4", std::nullopt, std::nullopt},
        {"12.0", 12, 12},
        {"255.5", std::nullopt, std::nullopt},
        {"256", std::nullopt, std::nullopt},
        {"1234", std::nullopt, std::nullopt},
        {"9223372036854775807", std::nullopt, std::nullopt},
        {"1e400", std::nullopt, std::nullopt},
        {"-4", std::nullopt, std::nullopt},
        {"-0.4", std::nullopt, std::nullopt},
        {"-1e308", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(addressableRoomOf(c.text), c.room);
        EXPECT_EQ(addressableHouseOf(c.text), c.house);
    }
}

TEST(ControlPanelRulesTest, RoomsAreGroupedInFours) {
    // A group starts at the room rounded down to a multiple of four: 7 gives 4 to 7. Entries carry
    // a leading blank, and 300 is grouped like the others, with no upper limit.
    struct Case {
        int room;
        QStringList entries;
    };
    const Case cases[] = {
        {7, {" 4", " 5", " 6", " 7"}},
        {8, {" 8", " 9", " 10", " 11"}},
        {2, {" 0", " 1", " 2", " 3"}},
        {300, {" 300", " 301", " 302", " 303"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        EXPECT_EQ(groupEntries(c.room), c.entries);
    }
}

TEST(ControlPanelRulesTest, HouseCommandCarriesTheNumberNotTheText) {
    // The command is built from the leading number even when the text is invalid: 12abc gives
    // ho:12. Callers therefore have to ask isValidHouseText first. Text behind the number does not
    // reach the line.
    struct Case {
        QString text;
        bool valid;
        QString line;
    };
    const Case cases[] = {
        {"12", true, "ho:12"},    {"12abc", false, "ho:12"}, {" 7", true, "ho:7"},
        {"255", true, "ho:255"},  {"1", true, "ho:1"},       {"0", false, "ho:0"},
        {"256", false, "ho:256"}, {"", false, "ho:0"},       {"x;ro:1", false, "ho:0"},
        {"12.5", false, "ho:12"}, {"0x20", false, "ho:0"},   {" 12 ", true, "ho:12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(isValidHouseText(c.text), c.valid);
        EXPECT_EQ(houseCommand(u"ho:", c.text), c.line);
    }
}

TEST(ControlPanelRulesTest, FaderLevelAndTexts) {
    // The fader runs from -100 at the top to 0 at the bottom, and 100% is level 254. At 75% that
    // is 190.5, which is sent as 191.
    struct Case {
        int value;
        QString line;
        QString percent;
        QString drag;
    };
    const Case cases[] = {
        {-100, "lev: 254", " 100%", "100%"},
        {-50, "lev: 127", " 50%", "50%"},
        {-75, "lev: 191", " 75%", "75%"},
        {0, "lev: 0", " 0%", "0%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(faderLevelCommand(c.value), c.line);
        EXPECT_EQ(faderPercentText(c.value), c.percent);
        EXPECT_EQ(faderDragText(c.value), c.drag);
    }
}

TEST(ControlPanelRulesTest, SceneList) {
    const QStringList entries = sceneListEntries();
    // Off and 16 scenes, so the row number is the scene number.
    ASSERT_EQ(entries.size(), 17);
    EXPECT_EQ(entries.first(), QStringLiteral("Off"));
    EXPECT_EQ(entries[1], QStringLiteral("Scene  1"));
    EXPECT_EQ(entries.last(), QStringLiteral("Scene  16"));
    EXPECT_EQ(sceneCommand(0), QStringLiteral("off"));
    EXPECT_EQ(sceneCommand(7), QStringLiteral("sc 7"));
}

TEST(ControlPanelRulesTest, OptionBits) {
    // The text is a number read as bits: 1 for the time clock items, 2 for the ignore options. 7
    // gives the same as 3, so the bit above them changes nothing.
    struct Case {
        QString text;
        bool timeClockItems;
        bool ignoreOptions;
    };
    const Case cases[] = {
        {"", false, false}, {"0", false, false}, {"1", true, false},
        {"2", false, true}, {"3", true, true},   {"7", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const OptionBits bits = optionBitsOf(c.text);
        EXPECT_EQ(bits.timeClockItems, c.timeClockItems);
        EXPECT_EQ(bits.ignoreOptions, c.ignoreOptions);
    }
}

TEST(ControlPanelRulesTest, ProbeAnswersAndConsoleNotices) {
    EXPECT_EQ(classifyHouseProbeReply(u"Invalid Command!"), HouseProbeAnswer::TimeClock);
    EXPECT_EQ(classifyHouseProbeReply(u"Invalid!"), HouseProbeAnswer::AskDevice);
    EXPECT_EQ(classifyHouseProbeReply(u""), HouseProbeAnswer::Other);
    EXPECT_EQ(classifyHouseProbeReply(u"OK"), HouseProbeAnswer::Other);

    // A notice holds only while nothing newer follows it. A prompt ends the first and an OK ends
    // the second, but a line break alone does not end the second.
    EXPECT_TRUE(consoleShowsControllerUpdate(u">ho:5\r\nWait.."));
    EXPECT_FALSE(consoleShowsControllerUpdate(u"Wait..\r\n>"));
    EXPECT_TRUE(consoleShowsHouseChangeHold(u"ho:5\r\nWait.\r\n"));
    EXPECT_FALSE(consoleShowsHouseChangeHold(u"Wait.\r\n\r\nOK\r\n>"));
}

}  // namespace
