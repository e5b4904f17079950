// The bridge's memory map, type table, version text, hex images and the encodings of its name and level
// tables.
#include "bridge_hex_image.h"
#include "bridge_memory_map.h"
#include "bridge_name_tables.h"
#include "bridge_test_support.h"
#include "bridge_types.h"
#include "maintenance/latest_versions.h"

#include <gtest/gtest.h>

namespace kestal::test {
namespace {

namespace map = bridge_memory;

// Blocks hold 64 bytes: the maps take 20 of them and each macro takes 6. The layout changes
// exactly between 10202 and 10203, so both are tested side by side. An address worked out for the
// wrong version lands in another table: block 72, where older firmware has its maps, lies among
// the macros of the newer one.
TEST(BridgeMemoryMap, MapsAndMacrosMoveWithFirmware102_03) {
    EXPECT_EQ(map::mapsArea(10202).firstBlock, 72);
    EXPECT_EQ(map::mapsArea(10202).lastBlock(), 91);
    EXPECT_EQ(map::macroArea(1, 10202).firstBlock, 136);
    EXPECT_EQ(map::macroArea(1, 10202).lastBlock(), 141);
    EXPECT_EQ(map::mapsArea(10203).firstBlock, 20);
    EXPECT_EQ(map::mapsArea(10203).lastBlock(), 39);
    EXPECT_EQ(map::macroArea(1, 10203).firstBlock, 40);
    EXPECT_EQ(map::macroArea(1, 10203).lastBlock(), 45);
    EXPECT_FALSE(map::hasLevelTable(10202));
    EXPECT_TRUE(map::hasLevelTable(10203));
    // A record straddling two blocks: map 3 (bytes 60 to 79) begins in the first block and ends in the
    // next.
    EXPECT_EQ(map::mapsArea(10203).blockOf(60), 20);
    // 79 / 64 is 1, so the byte lies in block 20 + 1, and 79 - 64 leaves offset 15. Code that
    // handles one map must therefore be ready to touch two blocks.
    EXPECT_EQ(map::mapsArea(10203).blockOf(79), 21);
    EXPECT_EQ(map::Area::offsetInBlock(79), 15);
    // Custom strings start at the same block as the macros of 10203 firmware, so the two cannot
    // both be kept there.
    EXPECT_EQ(map::customStringArea(1).firstBlock, 40);
    // The counter is one byte wide: after 255 it goes on at 0.
    EXPECT_EQ(map::advancedChangeCounter(254), 255);
    EXPECT_EQ(map::advancedChangeCounter(255), 0);
}

TEST(BridgeTypes, WhatEachTypeOffers) {
    struct Case {
        QString type;
        bool clock;
        BridgeEventSupport events;
        BridgeMapWarning maps;
        bool strings;
        BridgeFirmwareFamily family;
        const char* image;
    };
    using E = BridgeEventSupport;
    using M = BridgeMapWarning;
    using F = BridgeFirmwareFamily;
    // The last three rows give the same answers: a type that is unknown, empty or written in
    // another case gets warnings and no firmware family, not an error. Event support does not
    // follow from the firmware family: kKvBridge shares F::Plt with kPltBridge, yet only warns
    // about events.
    const Case cases[] = {
        {kNovBridge, true, E::Offered, M::None, false, F::Nov, "NOVIMG.bin"},
        {kPltBridge, true, E::Offered, M::None, false, F::Plt, "NOVIMG.bin"},
        {kQscBridge, true, E::Offered, M::None, false, F::Plt, "NOVIMG.bin"},
        {kGmbBridge, false, E::OfferedNoReadBack, M::None, false, F::Nov, "GMBIMG.bin"},
        {kKvBridge, false, E::Warning, M::AudioMapsOnly, false, F::Plt, "GMBIMG.bin"},
        {kZeBridge, false, E::Warning, M::AudioMapsOnly, false, F::Plt, "GMBIMG.bin"},
        {kSerBridge, false, E::Warning, M::CustomStringsOnly, true, F::None, "GMBIMG.bin"},
        {kUnknownBridge, false, E::Warning, M::AudioMapsOnly, false, F::None, "GMBIMG.bin"},
        {QString(), false, E::Warning, M::AudioMapsOnly, false, F::None, "GMBIMG.bin"},
        // Compared exactly.
        {QStringLiteral("nov-bridge"), false, E::Warning, M::AudioMapsOnly, false, F::None, "GMBIMG.bin"},
    };
    for (const Case& c : cases) {
        // Names the type in a failure message, since the checks below are the same lines for each
        // row.
        SCOPED_TRACE(c.type.toStdString());
        const BridgeTypeInfo info = bridgeTypeInfo(c.type);
        EXPECT_EQ(info.clockCapable, c.clock);
        EXPECT_EQ(info.events, c.events);
        EXPECT_EQ(info.maps, c.maps);
        EXPECT_EQ(info.customStrings, c.strings);
        EXPECT_EQ(info.firmware, c.family);
        EXPECT_EQ(info.webImage, QString::fromLatin1(c.image));
    }
}

// The number splits as major * 10000 + minor * 100 + patch, with the last two written in two
// digits: 21510 gives 2, 15 and 10. The major part has no fixed width, so 104000 becomes 10.40.00.
TEST(BridgeTypes, VersionTexts) {
    EXPECT_EQ(bridgeFirmwareVersionText(10203), "1.02.03");
    EXPECT_EQ(bridgeFirmwareVersionText(21510), "2.15.10");
    EXPECT_EQ(bridgeFirmwareVersionText(104000), "10.40.00");
    // Below five digits the number is written the same arithmetic way.
    EXPECT_EQ(bridgeFirmwareVersionText(0), "0.00.00");
    EXPECT_EQ(bridgeFirmwareVersionText(203), "0.02.03");
}

// The firmware family of the type picks which of the two global latest versions is shown: 10400
// for F::Nov and 20105 for F::Plt. The bridge's own version, 10203, is older than both and fills
// the version text.
TEST(BridgeTypes, StatusFramePerTypeAndLatestVersion) {
    gLatestNovBridgeVersion = 10400;
    gLatestPltBridgeVersion = 20105;
    struct Case {
        bool present;
        QString type;
        QString latest;
        bool firmware;
    };
    const Case cases[] = {
        {true, kNovBridge, "Latest version = 1.04.00", true},
        {true, kGmbBridge, "Latest version = 1.04.00", true},
        {true, kKvBridge, "Latest version = 2.01.05", true},
        {true, kZeBridge, "Latest version = 2.01.05", true},
        {true, kQscBridge, "Latest version = 2.01.05", true},
        // No firmware family: nothing to offer.
        {true, kSerBridge, "", false},
        {true, kUnknownBridge, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        const BridgeStatusTexts texts = bridgeStatusTexts(c.present, 10203, c.type);
        EXPECT_EQ(texts.status, "Detected");
        EXPECT_EQ(texts.version, "Version 1.02.03");
        EXPECT_EQ(texts.type, QStringLiteral("Type: ") + c.type);
        EXPECT_EQ(texts.latest, c.latest);
        EXPECT_EQ(texts.firmwareOffered, c.firmware);
    }
    // With 10000 as the latest version the bridge gets neither the text nor the offer, although it
    // is present and its type has a firmware family.
    gLatestNovBridgeVersion = 10000;
    EXPECT_EQ(bridgeStatusTexts(true, 10203, kNovBridge).latest, "");
    EXPECT_FALSE(bridgeStatusTexts(true, 10203, kNovBridge).firmwareOffered);
    // For an absent bridge the version and type passed in are ignored: 10203 must not show up as a
    // found version.
    const BridgeStatusTexts absent = bridgeStatusTexts(false, 10203, kNovBridge);
    EXPECT_EQ(absent.status, "Not Found");
    EXPECT_EQ(absent.version, "-");
    EXPECT_EQ(absent.type, "");
    EXPECT_FALSE(absent.firmwareOffered);
    // Both are globals that outlive the test, so they go back to 0 before another test in the same
    // process reads them.
    gLatestNovBridgeVersion = gLatestPltBridgeVersion = 0;
}

TEST(BridgeHexImage, TwoUpperCaseDigitsPerByteAndLenientReading) {
    EXPECT_EQ(hexImageText(QByteArray::fromHex("00ff7a")), "00FF7A");
    // The result has the size asked for: a short text is filled up with zero bytes on the right.
    EXPECT_EQ(hexImageBytes(u"01ff", 4), QByteArray::fromHex("01FF0000"));
    EXPECT_EQ(hexImageBytes(u"01020304", 2), QByteArray::fromHex("0102")) << "a longer text is cut";
    // A pair reads up to its first non-hex character.
    EXPECT_EQ(hexImageBytes(u"1ZZ1", 2), QByteArray::fromHex("0100"));
    // The holiday mask: padded with "F" on the left.
    EXPECT_EQ(hexImageBytes(u"00", 3, HexImagePadding::OnesLeft), QByteArray::fromHex("FFFF00"));
    // With no digits at all the padding alone makes the result, two bytes of FF.
    EXPECT_EQ(hexImageBytes(u"", 2, HexImagePadding::OnesLeft), QByteArray::fromHex("FFFF"));
}

// Builds a table entry for the encoders. The room number needs ten bits: the low eight go in room,
// and bits 8 and 9 in the attribute byte, which is why bridgeAttributeByte gets the whole room.
// Room 300 with attribute 2 gives 300 & 0xFF = 44 and 0x80 + 2 * 4 + 1 = 0x89.
BridgeNameEntry entry(int room, int attribute, const QString& name, int number = 0) {
    BridgeNameEntry e;
    e.room = static_cast<quint8>(room & 0xFF);
    e.attributeByte = bridgeAttributeByte(attribute, room);
    e.name = name;
    e.number = static_cast<qint16>(number);
    return e;
}

TEST(BridgeNameImages, RoomNamesTakeASecondRecordFrom15Characters) {
    // Not const, because encoding also cleans the names in the list: angle brackets become spaces
    // and & becomes +.
    QList<BridgeNameEntry> rooms{entry(4, 0, QStringLiteral("Fourteen chars")),
                                 entry(300, 2, QStringLiteral("A room name of 28 characters")),
                                 entry(5, 1, QStringLiteral("<Kitchen & Hall>"))};
    // A room record is 16 bytes: attribute byte, room and 14 characters. The 28-character name
    // fills two exactly, and its second record repeats the header with 0x40 added to the attribute
    // byte, 0x89 to 0xC9.
    const QByteArray image = encodeRoomNames(rooms);
    EXPECT_EQ(image, nameImage({nameRecord(0x80, 4, "Fourteen chars"), nameRecord(0x89, 44, "A room name of"),
                                nameRecord(0xC9, 44, " 28 characters"), nameRecord(0x84, 5, " Kitchen + Hal"),
                                nameRecord(0xC4, 5, "l ")}));
    // The sanitised name stays in the table.
    EXPECT_EQ(rooms[2].name, " Kitchen + Hall ");
}

TEST(BridgeNameImages, NoContinuationFrom128EntriesOrWhenRecordsRunOut) {
    // The image has 256 records of 16 bytes. These 21-character names need two records each, yet
    // with 128 entries they are cut to 14 characters although 128 * 2 would just fit; one entry
    // fewer lets them continue.
    QList<BridgeNameEntry> rooms;
    for (int i = 0; i < 128; ++i)
        rooms.append(entry(i, 0, QStringLiteral("Long room name number")));
    const QByteArray image = encodeRoomNames(rooms);
    // Entry 127 sits in record 127, which shows that no entry before it took a second record.
    EXPECT_EQ(image.mid(16 * 127, 16), nameRecord(0x80, 127, "Long room name"));
    // 127 entries: every one continues.
    rooms.removeLast();
    const QByteArray continued = encodeRoomNames(rooms);
    EXPECT_EQ(continued.mid(16, 16), nameRecord(0xC0, 0, " number"));
    // Entry 126 takes records 252 and 253, so 127 entries use 254 records.
    EXPECT_EQ(continued.mid(16 * 253, 16), nameRecord(0xC0, 126, " number"));
    // The two records left over are filled with zeros.
    EXPECT_EQ(continued.mid(16 * 254), QByteArray(32, '\0'));
}

// Channel and scene records carry a number as well as the room, which leaves less space for the
// name: 13 characters for a channel and 12 for a scene. Channel names continue in a second record;
// scene names are cut.
TEST(BridgeNameImages, ChannelAndSceneRecords) {
    QList<BridgeNameEntry> channels{entry(4, 3, QStringLiteral("Thirteen char"), 2),
                                    entry(4, 0, QStringLiteral("Twenty-six characters long"), 15)};
    EXPECT_EQ(encodeChannelNames(channels), nameImage({numberedRecord(0x8C, 4, 2, "Thirteen char"),
                                                       numberedRecord(0x80, 4, 15, "Twenty-six ch"),
                                                       numberedRecord(0xC0, 4, 15, "aracters long")}));
    QList<BridgeNameEntry> scenes{entry(1000, 15, QStringLiteral("A scene name too long"), 16)};
    const QByteArray image = encodeSceneNames(scenes);
    // Room 1000 is 3 * 256 + 232, so the attribute byte is 0x80 + 15 * 4 + 3 = 0xBF.
    EXPECT_EQ(image, nameImage({numberedRecord(0xBF, 232, 16, "A scene name")}));
    // Three header bytes and 12 characters end at byte 14, and the last byte stays zero even when
    // the name is longer.
    EXPECT_EQ(image[15], '\0');
}

TEST(BridgeNameImages, NamesAreWindows1252Bytes) {
    QList<BridgeNameEntry> rooms{entry(1, 0, QStringLiteral("Caf\u00e9 \u20ac"))};
    // Each character must be one byte, since a record has room for 14 bytes of name: as UTF-8 the
    // two special ones would take two and three.
    EXPECT_EQ(encodeRoomNames(rooms).left(16), nameRecord(0x80, 1, "Caf\xe9 \x80"));
}

TEST(BridgeNameImages, LevelRecords) {
    EXPECT_EQ(bridgeLevel(100), 255);
    // 50 * 2.55 is 127.5 and becomes 127, while 25 gives 63.75 and becomes 64, so neither cutting
    // off the fraction nor rounding halves up gives the same results.
    EXPECT_EQ(bridgeLevel(50), 127);
    EXPECT_EQ(bridgeLevel(25), 64);
    EXPECT_EQ(bridgeLevel(2), 5);
    EXPECT_EQ(bridgeLevel(0), 0);
    BridgeNameEntry lamp = entry(300, 5, QStringLiteral("Lamp"), 3);
    lamp.levels[1] = 255;
    // The levels count from 1: index 1 is the first level byte in the record and index 16 the
    // last.
    lamp.levels[16] = 5;
    const QByteArray image = encodeLevels({lamp});
    EXPECT_EQ(image, levelImage({levelRecord(300, 3, {255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5})}));
    // 300 channels: only 256 records fit.
    EXPECT_EQ(encodeLevels(QList<BridgeNameEntry>(300, lamp)).size(), 5120);
}

TEST(BridgeNameImages, TestDataFillsEntries1To254) {
    BridgeNameTables tables;
    tables.rooms.append(entry(9, 0, QStringLiteral("Kept")));
    // Filling goes up to entry 254 and leaves the entry already there alone, so existing names
    // survive. A table that was empty also ends with 255 entries.
    fillTestTables(tables);
    // The checks below index into rooms, so a wrong count stops the test here.
    ASSERT_EQ(tables.roomCount(), 255);
    EXPECT_EQ(tables.channelCount(), 255);
    EXPECT_EQ(tables.sceneCount(), 255);
    EXPECT_EQ(tables.rooms[0].name, "Kept");
    EXPECT_EQ(tables.rooms[7].name, "Room 7");
    // Attribute 3 shifted left by two bits is 12; room 7 has no higher room bits to add.
    EXPECT_EQ(tables.rooms[7].attributeByte, 0x80 + 12);
    EXPECT_EQ(tables.scenes[254].name, "Scene 254");
    EXPECT_EQ(tables.scenes[254].number, 1);
}

}  // namespace
}  // namespace kestal::test
