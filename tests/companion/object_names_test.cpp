/*
 * Fixes the exact spelling of shared object names, since processes find the same object by its
 * name, and the rule for the suffix inside them.
 */
#include <gtest/gtest.h>

#include "object_names.h"

namespace sonaux {
namespace {

// The runs of spaces matter: the four bases here are padded to 18 characters. With the
// 15-character middle part, a 20-character suffix and two ten-digit numbers, each after a space,
// the longest name has 75 characters.
TEST(SonauxObjectNames, NamesFollowBaseTailAndNumbers) {
    const ObjectNames names("Tz8wKpQe3LmVn6RsYb2D");
    EXPECT_EQ(names.mapping(174464, 0), "exchng common areaOrvanta Wavory Tz8wKpQe3LmVn6RsYb2D 174464 0");
    EXPECT_EQ(names.mapping(8388608, 3148873729u),
              "exchng common areaOrvanta Wavory Tz8wKpQe3LmVn6RsYb2D 8388608 3148873729");
    EXPECT_EQ(names.mainLock(), "main area mutex   Orvanta Wavory Tz8wKpQe3LmVn6RsYb2D");
    EXPECT_EQ(names.livenessMarker(42), "instance mutex    Orvanta Wavory Tz8wKpQe3LmVn6RsYb2D 42");
    EXPECT_EQ(names.registryLock(), "sem.for registry  Orvanta Wavory Tz8wKpQe3LmVn6RsYb2D");
    // The longest possible name still fits the 92-character name buffer with its NUL.
    EXPECT_LT(names.mapping(4294967295u, 4294967295u).size(), ObjectNames::kNameBuffer);
}

TEST(SonauxObjectNames, SuffixMustBeSafeInFileNames) {
    struct Case {
        const char* suffix;
        bool valid;
    };
    // The first suffix has exactly 20 characters and is accepted; one letter more makes it
    // invalid.
    const Case cases[] = {
        {"Tz8wKpQe3LmVn6RsYb2D", true},   {"t1n0", true},    {"a.b-c_d", true}, {"", false},
        {"Tz8wKpQe3LmVn6RsYb2DX", false}, {"../etc", false}, {"a b", false},    {"a/b", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ObjectNames::isValidSuffix(c.suffix), c.valid) << c.suffix;
    }
}

}  // namespace
}  // namespace sonaux
