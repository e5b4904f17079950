/*
 * Checks how single reply lines from the cable become versions, device kinds, house numbers,
 * addresses and names, with one table of lines for each parsing function. Each table row pairs a
 * line with its expected result and is handed straight to the parser, so no device or window is
 * needed. Lines without a usable value are rows too and expect a fallback such as 0, an empty
 * string or a default address.
 */
#include "version_reply.h"

#include <gtest/gtest.h>
#include <limits>

using namespace kestal;

namespace {

TEST(VersionReply, NamesTheDeviceItsVersionAndTheBridgeType) {
    struct Case {
        const char* line;
        IdentifiedDevice device;
        qint32 version;
        const char* bridgeType;
        bool clockCapable;
    };
    // Bridge types are normalised: a bare BRIDGE reads as NOV-BRIDGE, DUV-BRIDGE as GMB-BRIDGE,
    // and an unlisted type as "Unknown". The clock flag is not fixed by type, since NOV-BRIDGE has
    // it at V3.1.0 but not at V1.0.
    const Case cases[] = {
        {"Kivo Remote KVH-SMART V1.2.3", IdentifiedDevice::Remote, 10203, "", false},
        {"Kivo V3.01.00 kvh2 BRIDGE", IdentifiedDevice::Remote, 30100, "", false},
        {"Kivo V2.10.5 KVNET PLT-BRIDGE", IdentifiedDevice::Bridge, 21005, "PLT-BRIDGE", true},
        {"Kivo V1.00.01 KVNET BRIDGE", IdentifiedDevice::Bridge, 10001, "NOV-BRIDGE", false},
        {"Kivo V1.0 NOVBRIDGE NOV-BRIDGE", IdentifiedDevice::Bridge, 10000, "NOV-BRIDGE", false},
        {"Kivo V3.1.0 net nov-bridge", IdentifiedDevice::Bridge, 30100, "NOV-BRIDGE", true},
        {"Kivo V3.2.1 net QSC-BRIDGE", IdentifiedDevice::Bridge, 30201, "QSC-BRIDGE", true},
        {"Kivo V1.1.1 net DUV-BRIDGE", IdentifiedDevice::Bridge, 10101, "GMB-BRIDGE", false},
        {"Kivo V1.1.1 net GMB-BRIDGE", IdentifiedDevice::Bridge, 10101, "GMB-BRIDGE", false},
        {"Kivo V1.1.1 net ZE-BRIDGE", IdentifiedDevice::Bridge, 10101, "ZE-BRIDGE", false},
        {"Kivo V1.1.1 net KV-BRIDGE", IdentifiedDevice::Bridge, 10101, "KV-BRIDGE", false},
        {"Kivo V1.1.1 net SER-BRIDGE", IdentifiedDevice::Bridge, 10101, "SER-BRIDGE", false},
        {"Kivo V1.1.1 net XYZ-BRIDGE extra", IdentifiedDevice::Bridge, 10101, "Unknown", false},
        {"Kivo V1.1.1 PLT-BRIDGE", IdentifiedDevice::None, 0, "", false},
        {"KIVO RS232 V1.04 KVCOM", IdentifiedDevice::None, 0, "", false},
        {"OK", IdentifiedDevice::None, 0, "", false},
        {"", IdentifiedDevice::None, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const VersionReply reply = parseVersionReply(QString::fromLatin1(c.line));
        EXPECT_EQ(reply.device, c.device);
        EXPECT_EQ(reply.version, c.version);
        EXPECT_EQ(reply.bridgeType, QString::fromLatin1(c.bridgeType));
        EXPECT_EQ(reply.clockCapable, c.clockCapable);
    }
}

// The number is major * 10000 + minor * 100 + patch, a missing part counting as 0.
TEST(VersionReply, VersionNumberFromTheFirstVFollowedByADigit) {
    struct Case {
        const char* line;
        qint32 version;
    };
    // In "VER V1.2" the first V is skipped because a letter follows it. 3.27.68 gives 30000 + 2700
    // + 68 = 32768, one more than 16 signed bits hold, and 999999 * 10000 would overflow qint32,
    // so it stops at the maximum.
    const Case cases[] = {
        {"V1.02.03", 10203},
        {"x v4.5.6", 40506},
        {"VER V1.2", 10200},
        {"Kivo V2", 20000},
        {"V1.2.3V9.9.9", 10203},
        {"V1. 2.x3", 10200},
        {"V3.27.68", 32768},
        {"V99999.99.99", 999999999},
        {"V999999.0.0", std::numeric_limits<qint32>::max()},
        {"no version", 0},
        {"V", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(versionNumberOf(QString::fromLatin1(c.line)), c.version) << c.line;
}

TEST(VersionReply, HouseFromTheFourthCharacterNegativeCountingFrom128) {
    struct Case {
        const char* line;
        int house;
    };
    // A negative number adds its size to 128, so -5 gives 133. Exponents are not numbers here:
    // "1e9" gives 0.
    const Case cases[] = {
        {"HO:012", 12}, {"HO:255 more", 255}, {"HO:-1", 129}, {"HO:-005", 133}, {"HO:-127", 255}, {"HO:0", 0},
        {"HO:abc", 0},  {"HO:1e9", 0},        {"HO:", 0},     {"", 0},          {"HO:7", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(houseOfStatusReply(QString::fromLatin1(c.line)), c.house) << c.line;
}

TEST(VersionReply, BridgeAddressFromItsIdAnswerElseTheTypesDefault) {
    struct Case {
        const char* line;
        const char* type;
        int room;
        int channel;
    };
    // A bare "ID" already counts as an answer and yields 0, 0, while lower-case "id:" does not and
    // falls back to the default. That default is room 1000, with channel 2 for SER-BRIDGE and
    // KV-BRIDGE.
    const Case cases[] = {
        {"ID: 1000 CH: 002", "PLT-BRIDGE", 1000, 2},
        {"ID:0012 CH:005", "SER-BRIDGE", 12, 5},
        {"ID", "", 0, 0},
        {"", "SER-BRIDGE", 1000, 2},
        {"OK", "KV-BRIDGE", 1000, 2},
        {"", "PLT-BRIDGE", 1000, 1},
        {"id: 0012 CH: 005", "", 1000, 1},
        {"ID: 1e99 CH: 9e9", "", 0, 0},
    };
    for (const Case& c : cases) {
        const BridgeAddress address =
            bridgeAddressOf(QString::fromLatin1(c.line), QString::fromLatin1(c.type));
        EXPECT_EQ(address.room, c.room) << c.line;
        EXPECT_EQ(address.channel, c.channel) << c.line;
    }
}

TEST(VersionReply, InterfaceNameIsTheFourthWordAfterKivo) {
    struct Case {
        const char* line;
        const char* name;
    };
    // KIVO itself counts as the first word, in either case, and "XKIVO" does not pass for it.
    const Case cases[] = {
        {"KIVO V1.04 RS232 KVCOM", "KVCOM"},
        {"kivo a b NAME and more", "NAME"},
        {"KIVO a b", ""},
        {"OK", ""},
        {"XKIVO a b c", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(interfaceNameOf(QString::fromLatin1(c.line)), QString::fromLatin1(c.name)) << c.line;
}

}  // namespace
