// The relay module's lines and options byte.
#include "relay_settings.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kestal::radio;

// The first relay counts 64 and the second 128, so both on give 192.
TEST(RelaySettings, LevelLine) {
    EXPECT_EQ(relayLevelLine(false, false), QStringLiteral("lev: 0\r"));
    EXPECT_EQ(relayLevelLine(true, false), QStringLiteral("lev: 64\r"));
    EXPECT_EQ(relayLevelLine(true, true), QStringLiteral("lev: 192\r"));
}

TEST(RelaySettings, TimeoutsAcceptedRoundedAndRefused) {
    struct Case {
        const char* typed;
        std::optional<int> halfSeconds;
        const char* shown;
    };
    // The number is doubled and cut to whole half seconds: 2.74 gives 5.48, so 5, shown as 2.5.
    // The range is checked on the typed value, before the cut: 127.2 is refused although it would
    // be cut to 254.
    const Case cases[] = {
        {"60", 120, " 60"},     {"0.5", 1, " 0.5"},     {"127", 254, " 127"}, {"2.74", 5, " 2.5"},
        {"0.74", 1, " 0.5"},    {"127.2", {}, nullptr}, {"0.4", {}, nullptr}, {"abc", {}, nullptr},
        {"12abc", {}, nullptr}, {" 12 ", 24, " 12"},    {"", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<int> n = relayTimeoutHalfSeconds(QString::fromLatin1(c.typed));
        EXPECT_EQ(n, c.halfSeconds);
        // A refused entry has no number to turn into text, and its `shown` is null.
        if (n) {
            EXPECT_EQ(relayTimeoutText(*n), QString::fromLatin1(c.shown));
        }
    }
    // The address is 28 plus the relay's index.
    EXPECT_EQ(relayTimeoutLines(0, 120), QStringLiteral("ADD: 28\rDA: 120\r"));
    EXPECT_EQ(relayTimeoutLines(1, 0), QStringLiteral("ADD: 29\rDA: 0\r"));
}

TEST(RelaySettings, ChangeoverRefusesTextWithoutANumber) {
    struct Case {
        const char* typed;
        std::optional<int> delay;
    };
    // Both ends of 0 to 500 are accepted and blanks around a number are ignored, but the rest must
    // be a plain decimal number: "0x20" is refused as a whole.
    const Case cases[] = {{"50", 50}, {"0", 0},  {"500", 500},   {"51", 51},   {"-1", {}},  {"501", {}},
                          {"", {}},   {"x", {}}, {" 12abc", {}}, {"0x20", {}}, {" 12 ", 12}};
    for (const Case& c : cases)
        EXPECT_EQ(relayChangeoverDelay(QString::fromLatin1(c.typed)), c.delay) << c.typed;
    // The byte sent is half the delay plus 1: 50 gives 26, 0 gives 1 and 500 gives 251.
    EXPECT_EQ(relayChangeoverLines(50), QStringLiteral("ADD:33\rDA: 26\r"));
    EXPECT_EQ(relayChangeoverLines(0), QStringLiteral("ADD:33\rDA: 1\r"));
    EXPECT_EQ(relayChangeoverLines(500), QStringLiteral("ADD:33\rDA: 251\r"));
}

TEST(RelaySettings, OptionsByte) {
    RelayOptions options;
    options.latching = options.stopOnChangeover = options.fadeUpRelayB = options.fadeDownRelayA = true;
    // The two fade relays make 132; latching with stop on changeover adds 50.
    EXPECT_EQ(relayOptionsByte(options), 182);
    options = {};
    options.fadeButtons = options.fadeUpRelayB = options.fadeDownRelayA = true;
    // The same 132 for the fade relays, plus 1 for the fade buttons.
    EXPECT_EQ(relayOptionsByte(options), 133);
    options = {};
    options.stopOnChangeover = true;  // never without latching
    EXPECT_EQ(relayOptionsByte(options), 0);
}

// The interlock after each click of a sequence: which boxes are checked and enabled, whether the
// fade-button relays can be chosen, and the latch list.
TEST(RelaySettings, InterlockSequences) {
    // One click and the state expected after it. Boxes are numbered 0 fade up/down, 1 momentary, 2
    // latching and 3 stop on changeover.
    struct Step {
        int click;
        std::array<bool, 4> checked;
        std::array<bool, 4> enabled;
        bool fadeButtons;
        bool latchList;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Ticking an action disables those that exclude it. Unticking latching leaves stop on
    // changeover ticked but disabled, which is harmless to the options byte because that option
    // doesn't count without latching.
    const Case cases[] = {
        {"momentary on and off",
         {{1, {false, true, false, false}, {false, true, false, false}, true, true},
          {1, {false, false, false, false}, {true, true, true, false}, true, false}}},
        {"latching brings stop on changeover",
         {{2, {false, false, true, false}, {false, false, true, true}, true, false},
          {3, {false, false, true, true}, {false, false, true, true}, true, false},
          {2, {false, false, false, true}, {true, true, true, false}, true, false}}},
        {"fade up/down locks the actions and the fade-button relays",
         {{0, {true, false, false, false}, {true, false, false, false}, false, false},
          {0, {false, false, false, false}, {true, true, true, false}, true, false}}},
        {"stop on changeover ticked first, as the window opens with it enabled",
         {{3, {false, false, false, true}, {true, true, true, false}, true, false}}},
    };
    for (const Case& c : cases) {
        // One set of boxes goes through all steps of a case, so each step starts from the state
        // the last one left.
        RelayOptionBoxes boxes;
        int n = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(std::string(c.name) + " step " + std::to_string(n++));
            // The box is flipped first, as a real check box does before it reports the click; the
            // interlock then works from the new state.
            boxes.checked[step.click] = !boxes.checked[step.click];
            applyRelayInterlock(boxes, step.click);
            EXPECT_EQ(boxes.checked, step.checked);
            EXPECT_EQ(boxes.enabled, step.enabled);
            EXPECT_EQ(boxes.fadeButtonsEnabled, step.fadeButtons);
            EXPECT_EQ(boxes.latchListEnabled, step.latchList);
        }
    }
    // Fade up/down ticked while momentary is (set from outside the clicks): momentary is cleared.
    RelayOptionBoxes boxes;
    boxes.checked = {true, true, false, false};
    applyRelayInterlock(boxes, RelayOptionBoxes::FadeUpDown);
    EXPECT_EQ(boxes.checked, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_FALSE(boxes.latchListEnabled);
}

// Without an example the window is narrow and shows no group. Either example widens it to 9800
// twips; both share the motor shapes and differ in the line and shape groups.
TEST(RelaySettings, WiringExamples) {
    EXPECT_EQ(relayWiring(false, false).widthTwips, 6180);
    EXPECT_EQ(relayWiring(false, false).groups, 0);
    EXPECT_EQ(relayWiring(true, false).widthTwips, 9800);
    EXPECT_EQ(relayWiring(true, false).groups, MotorShapes | AcLines);
    EXPECT_EQ(relayWiring(false, true).widthTwips, 9800);
    EXPECT_EQ(relayWiring(false, true).groups, MotorShapes | DcLines | DcShapes);
}
