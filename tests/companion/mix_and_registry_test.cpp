/*
 * Drives probe processes through text commands and compares their whole replies, so shared mix
 * records and stored registry values are checked as another process sees them. The mix test has
 * two probes working on one table; the registry test asks one probe again after each rewrite of
 * the values file.
 */
#include <gtest/gtest.h>

#include <string>

#include "probe_process.h"
#include "test_namespace.h"

namespace sonaux {
namespace {

// The pid is printed between a and b, although a, b and c together form the key.
std::string record(int sequence, int a, int b, int c, pid_t pid) {
    return " [" + std::to_string(sequence) + " " + std::to_string(a) + " " + std::to_string(pid) + " " +
           std::to_string(b) + " " + std::to_string(c) + "]";
}

TEST(SonauxMixChanges, SequenceAndReplacementAcrossProcesses) {
    test::TestNamespace space;
    test::ProbeProcess poster(space.environment());
    test::ProbeProcess reader(space.environment());
    // Expected when the number given to getmix equals the current count, as with 0 at 0 and 2 at
    // 2: no record is filled in.
    const std::string untouched = " [-1414812757 -1414812757 -1414812757 -1414812757 -1414812757]";
    const std::string empty = " [0 0 0 0 0]";

    EXPECT_EQ(reader.ask("getmix 0"), "0" + untouched + untouched + untouched + untouched);
    EXPECT_EQ(poster.ask("setmix 1 2 3"), "posted");
    EXPECT_EQ(reader.ask("getmix 0"), "1" + record(1, 1, 2, 3, poster.pid()) + empty + empty + empty);
    EXPECT_EQ(reader.ask("setmix 1 2 3"), "posted");  // the same keys update the same record
    EXPECT_EQ(reader.ask("getmix 1"), "2" + record(2, 1, 2, 3, reader.pid()) + empty + empty + empty);
    EXPECT_EQ(reader.ask("getmix 2"), "2" + untouched + untouched + untouched + untouched);

    // The first record has sequence 2 by now. These posts take 3, 4 and 5 in the empty records,
    // then 6 in place of 2, the lowest.
    for (const char* keys : {"setmix 4 5 6", "setmix 7 8 9", "setmix 10 11 12", "setmix 13 14 15"}) {
        EXPECT_EQ(poster.ask(keys), "posted");
    }
    // The fifth key set replaced the record with the oldest sequence number.
    EXPECT_EQ(reader.ask("getmix 0"),
              "6" + record(6, 13, 14, 15, poster.pid()) + record(3, 4, 5, 6, poster.pid()) +
                  record(4, 7, 8, 9, poster.pid()) + record(5, 10, 11, 12, poster.pid()));
}

TEST(SonauxRegistryValues, LengthRulesMissingValuesAndMissingKey) {
    test::TestNamespace space;
    test::ProbeProcess probe(space.environment());
    EXPECT_EQ(probe.ask("regvalues"), "5 1 0 text:\\n32: Err.1-2 f. RegOpenKeyEx(M) in: dev:");

    const std::string a32(32, 'a');
    const std::string b33(33, 'b');
    struct Case {
        std::string file;
        std::string reply;
    };
    // 32 characters are accepted, 33 give error 234, and one failing value does not stop the
    // other. In the second case the letter a is written as \x61, because a plain a after \xA9
    // would be read as a further hex digit.
    const Case cases[] = {
        {"\"RealDevIn\"=\"" + a32 + "\"\n\"RealDevice\"=\"" + b33 + "\"\n",
         "5 1 0 text:\\n32: Err.1-234 f. RegQueryValueEx in:" + a32 + " dev:"},
        {"\"RealDevIn\"=\"Mic\"\n\"RealDevice\"=\"Sp\xC3\xA9\x61ker\"\n",
         "5 1 0 text: in:Mic dev:Sp\\u00E9aker"},
        {"\"RealDevice\"=dword:00000001\n",
         "5 1 0 text:\\n32: Err.1-2 f. RegQueryValueEx\\n32: Err.3-0 f. RegQueryValueEx in: dev:"},
    };
    for (const Case& c : cases) {
        space.writeStoredValues(c.file);
        EXPECT_EQ(probe.ask("regvalues"), c.reply);
    }
}

}  // namespace
}  // namespace sonaux
