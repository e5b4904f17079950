// The relay module's lines and options byte.
#include "relay_settings.h"

#include <gtest/gtest.h>

using namespace kestal::radio;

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
    const Case cases[] = {
        {"60", 120, " 60"},  {"0.5", 1, " 0.5"},     {"127", 254, " 127"}, {"2.74", 5, " 2.5"},
        {"0.74", 1, " 0.5"}, {"127.2", {}, nullptr}, {"0.4", {}, nullptr}, {"abc", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<int> n = relayTimeoutHalfSeconds(QString::fromLatin1(c.typed));
        EXPECT_EQ(n, c.halfSeconds);
        if (n)
            EXPECT_EQ(relayTimeoutText(*n), QString::fromLatin1(c.shown));
    }
    EXPECT_EQ(relayTimeoutLines(0, 120), QStringLiteral("ADD: 28\rDA: 120\r"));
    EXPECT_EQ(relayTimeoutLines(1, 0), QStringLiteral("ADD: 29\rDA: 0\r"));
}

TEST(RelaySettings, ChangeoverRefusesTextWithoutANumber) {
    struct Case {
        const char* typed;
        std::optional<int> delay;
    };
    const Case cases[] = {{"50", 50},  {"0", 0}, {"500", 500}, {"51", 51},    {"-1", {}},
                          {"501", {}}, {"", {}}, {"x", {}},    {" 12abc", 12}};
    for (const Case& c : cases)
        EXPECT_EQ(relayChangeoverDelay(QString::fromLatin1(c.typed)), c.delay) << c.typed;
    EXPECT_EQ(relayChangeoverLines(50), QStringLiteral("ADD:33\rDA: 26\r"));
    EXPECT_EQ(relayChangeoverLines(0), QStringLiteral("ADD:33\rDA: 1\r"));
    EXPECT_EQ(relayChangeoverLines(500), QStringLiteral("ADD:33\rDA: 251\r"));
}

TEST(RelaySettings, OptionsByte) {
    RelayOptions options;
    options.latching = options.stopOnChangeover = options.fadeUpRelayB = options.fadeDownRelayA = true;
    EXPECT_EQ(relayOptionsByte(options), 182);
    options = {};
    options.fadeButtons = options.fadeUpRelayB = options.fadeDownRelayA = true;
    EXPECT_EQ(relayOptionsByte(options), 133);
    options = {};
    options.stopOnChangeover = true;  // never without latching
    EXPECT_EQ(relayOptionsByte(options), 0);
}
