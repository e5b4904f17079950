// The bridge's tables built from a project, the read-back merged into it, and the room order kept in it.
#include "bridge_name_tables.h"
#include "bridge_read_back.h"
#include "bridge_room_order.h"
#include "bridge_table_builder.h"
#include "bridge_test_support.h"
#include "common/project_database.h"
#include "database_test_support.h"
#include "rooms/rooms_row_codec.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace kestal::test {
namespace {

// Checks the tables sent to the bridge, the merge of names and levels read back from it, and the
// room order, against a scratch SQLite project. The fixture is built anew for each test: it copies
// the factory database into a temporary folder, points the global gDatabasePath at the copy and
// empties Rooms. A test then inserts its rooms through sql(), passes the file's path to the code
// under test and compares rows(), described() or a whole dump with literal text. Only Rooms is
// cleared, so the audio tables keep their factory content until a test changes them. The plain
// TEST cases work on byte images and texts and need no project.
class BridgeProjectTest : public ::testing::Test {
  protected:
    BridgeProjectTest() : database_(folder_.filePath(QStringLiteral("lights.mdb"))) {
        QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), database_);
        // QFile::copy carries the source's permissions over, so a read-only factory file would
        // give a read-only copy and the DELETE below would fail.
        QFile::setPermissions(database_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        gDatabasePath = database_;
        sql("DELETE FROM Rooms;");
    }
    // The body runs before the members are destroyed, so the global path is cleared before folder_
    // deletes the file it names.
    ~BridgeProjectTest() override { gDatabasePath.clear(); }

    void sql(const char* script) { runSqliteScript(database_, QString::fromUtf8(script)); }
    QStringList rows(const char* query) const { return sqliteRows(database_, QString::fromUtf8(query)); }
    // The tables are read from the file again on each call, so a test can change rows with sql()
    // and build a second time.
    BridgeNameTables build(BridgeTableOptions options = {}) const {
        return buildBridgeNameTables(database_, options);
    }
    static QStringList names(const QList<BridgeNameEntry>& entries) {
        QStringList result;
        for (const BridgeNameEntry& entry : entries)
            result.append(entry.name);
        return result;
    }
    // Each entry as "room byte/attribute byte/number/name" in hex where it is a byte.
    static QStringList described(const QList<BridgeNameEntry>& entries) {
        QStringList result;
        // The name is filled in last, so a percent sign with a digit inside a name cannot be taken
        // for a marker by a later arg().
        for (const BridgeNameEntry& e : entries)
            result.append(QStringLiteral("%1/%2/%3/%4")
                              .arg(e.room)
                              .arg(e.attributeByte, 2, 16, QLatin1Char('0'))
                              .arg(e.number)
                              .arg(e.name));
        return result;
    }

    RecordingMessageBoxes messages_;
    QTemporaryDir folder_;
    // Must stay declared after folder_: members are initialized in declaration order, and the
    // constructor derives this path from the folder.
    QString database_;
};

TEST_F(BridgeProjectTest, ScenesTakeMirroredNamesDefaultsByOptionAndRoomType) {
    // Scene4Name comes before Scene1Name in the column list because names 1 to 4 are stored
    // mirrored: 'First' in Scene4Name is scene 1 and 'Fourth' in Scene1Name is scene 4, while
    // scene 5 uses Scene5Name directly. Room 2 has a blank name and a NULL type, room 8 an option
    // outside the known ones.
    sql("INSERT INTO Rooms (RoomNumber, RoomName, SceneOptions, RoomType, Scene4Name, Scene1Name, "
        "Scene5Name, "
        "dimvals1, dimvals5) VALUES "
        "(1, 'Four', '0', '0', 'First', 'Fourth', 'Fifth', 'd', 'A'),"
        "(2, 'Blank four', '0', NULL, NULL, ' ', NULL, NULL, NULL),"
        "(3, 'Sixteen', '2', '0', NULL, NULL, NULL, NULL, NULL),"
        "(4, 'Named only', '15', '0', NULL, NULL, 'Fifth', NULL, NULL),"
        "(5, 'Three to 14', '7', '0', NULL, NULL, NULL, NULL, NULL),"
        "(6, 'Blinds', '2', '1', 'A', NULL, NULL, NULL, NULL),"
        "(7, 'Switch', '2', '2', 'A', 'B', NULL, NULL, NULL),"
        "(8, 'Odd', '99', '0', NULL, NULL, NULL, NULL, NULL);");
    BridgeTableOptions options;
    options.sortType = BridgeSortType::RoomNumber;
    const BridgeNameTables tables = build(options);
    // The scene option sits in the attribute byte as 0x80 | option << 2: option 2 gives 88, 7
    // gives 9c and 15 gives bc. Room 1 has option 0, which supplies a default for scene 1 only,
    // yet its named scenes 4 and 5 are listed too. In room 2 the blank name of scene 4 counts as
    // no name, so just the default remains.
    QStringList expected{"1/80/1/First", "1/80/4/Fourth", "1/80/5/Fifth", "2/80/1/Scene 1"};
    for (int s = 1; s <= 16; ++s)
        expected.append(QStringLiteral("3/88/%1/Scene %1").arg(s));
    // Option 15 adds no defaults, so only the one named scene of room 4 appears.
    expected << "4/bc/5/Fifth";
    for (int s = 1; s <= 4; ++s)
        expected.append(QStringLiteral("5/9c/%1/Scene %1").arg(s));
    // Room 6, of type 1, gets no scenes although scene 1 has a name. Room 7, of type 2, gets scene
    // 1 alone: neither its option 2, which gave room 3 sixteen scenes, nor the name 'B' of scene 4
    // adds more. Option 99 in room 8 is handled as option 0, in the byte as well.
    expected << "7/88/1/A"
             << "8/80/1/Scene 1";
    EXPECT_EQ(described(tables.scenes), expected);
    // Levels are not mirrored: scene 1 takes dimvals1, scene 5 dimvals5 (ignored blank channels aside).
    BridgeTableOptions all = options;
    // None of these rooms names a channel, so unnamed channels must be let in to have entries
    // whose levels can be checked.
    all.ignoreBlankChannels = false;
    const BridgeNameTables withChannels = build(all);
    ASSERT_GE(withChannels.channelCount(), 1);
    // The index into levels is the scene number, and a stored character holds its level plus 32:
    // 'd' is code 100, so 68 goes into bridgeLevel, and 'A' is 65, so 33 does.
    EXPECT_EQ(withChannels.channels[0].levels[1], bridgeLevel('d' - 32));
    EXPECT_EQ(withChannels.channels[0].levels[5], bridgeLevel('A' - 32));
    EXPECT_EQ(withChannels.channels[1].levels[1], 0) << "a text shorter than 15 leaves channel 2 at 0";
}

TEST_F(BridgeProjectTest, ChannelsByEnableMaskTypesAndBoxes) {
    // A set bit in ChannelEnable switches a channel off: 4 is bit 2, channel 3. Bit 15 takes the
    // whole room off the bridge, and it is set in 32768 as well as in -32768, the same 16 bits
    // read as signed.
    sql("INSERT INTO Rooms (RoomNumber, RoomName, ChannelEnable, ChannelTypes, Channel1Description, "
        "Channel3Description, Channel4Description) VALUES "
        "(10, 'Per channel', '4', '0603000502', 'Lamp', 'Spot', ' '),"
        "(11, 'Room wide', '0', '0203', 'Lamp', NULL, NULL),"
        "(12, 'Off the bridge', '32768', NULL, 'Lamp', NULL, NULL),"
        "(13, 'Also off', '-32768', NULL, 'Lamp', NULL, NULL);");
    BridgeTableOptions options;
    options.sortType = BridgeSortType::RoomNumber;
    BridgeNameTables tables = build(options);
    // The lighting rooms come first in the list and audio zones follow, so the first lightingRooms
    // entries are the ones to compare.
    EXPECT_EQ(names(tables.rooms).mid(0, tables.lightingRooms), (QStringList{"Per channel", "Room wide"}));
    // ChannelTypes is padded at the front: the room-wide entry of both rooms is 0 ("Default"), so every
    // channel takes type 0 whatever its own pair.
    EXPECT_EQ(described(tables.channels), (QStringList{"10/80/1/Lamp", "10/80/3/Spot", "11/80/1/Lamp"}));

    // Both texts are now the full 32 characters, 16 pairs, so nothing is padded. Pair 0 is the
    // room-wide type and pair n belongs to channel n. In room 10, 2 + 26 characters put '03' at
    // pair 14 and '05' at pair 15; its room-wide 06 lets each channel keep its own type. In room
    // 11 the room-wide 02 overrides the 05 of channel 15.
    sql("UPDATE Rooms SET ChannelTypes = '06' || substr('000000000000000000000000000000', 1, 26) || '0305' "
        "WHERE RoomNumber = 10;"
        "UPDATE Rooms SET ChannelTypes = '02' || substr('000000000000000000000000000000', 1, 28) || '05' "
        "WHERE RoomNumber = 11;");
    options.ignoreBlankChannels = false;
    options.onlyEnabledChannels = true;
    tables = build(options);
    QStringList channels;
    // Channel 3 is missing because its enable bit is set; the first build listed it since
    // onlyEnabledChannels was off. Channel 4 holds only a blank, so it gets the default name.
    for (int c : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})
        channels.append(
            QStringLiteral("10/80/%1/%2").arg(c).arg(c == 1 ? "Lamp" : QStringLiteral("Channel %1").arg(c)));
    // The type is shifted by two into the attribute byte: 0x80 | 3 << 2 is 8c and 0x80 | 5 << 2 is
    // 94.
    channels << "10/8c/14/Channel 14"
             << "10/94/15/Channel 15";
    channels << "11/88/1/Lamp";
    for (int c = 2; c <= 15; ++c)
        channels.append(QStringLiteral("11/88/%1/Channel %1").arg(c));
    EXPECT_EQ(described(tables.channels), channels)
        << "bit 2 leaves channel 3 out; room-wide Blinds on room 11";
}

TEST_F(BridgeProjectTest, RoomsInEachOrderNamesCutAndAddressableRoomsOnly) {
    // Room 1024 has the highest sortOrder, so it would head the custom list if it were let
    // through. The two rooms named Alpha and the two NULL sort orders bring out how ties are
    // settled.
    sql("INSERT INTO Rooms (RoomNumber, RoomName, RoomType, sortOrder) VALUES "
        "(20, 'beta', '0', 1), (3, 'Alpha', '1', 3), (7, 'ab', '2', 2), (5, 'Alpha', '0', NULL),"
        "(1023, '  A name far longer than twenty-eight characters  ', '0', NULL), (1024, 'Unaddressable', "
        "'0', 9);");
    const auto order = [this](BridgeSortType type) {
        BridgeTableOptions options;
        options.sortType = type;
        return names(build(options).rooms.mid(0, 5));
    };
    // Exactly 28 characters. The leading blanks are trimmed before the cut; cutting first would
    // leave only 26.
    const QString longName = QStringLiteral("A name far longer than twent");
    EXPECT_EQ(order(BridgeSortType::NameLength), (QStringList{"ab", "beta", "Alpha", "Alpha", longName}));
    // The stored name's leading blanks come first in name order; the built name is trimmed.
    EXPECT_EQ(order(BridgeSortType::Alphabetical), (QStringList{longName, "ab", "Alpha", "Alpha", "beta"}));
    EXPECT_EQ(order(BridgeSortType::RoomNumber), (QStringList{"Alpha", "Alpha", "ab", "beta", longName}));
    // Custom order runs from the highest sortOrder to the lowest with NULL last. Among the NULLs,
    // room 1023 comes before room 5, so the tie is not settled by room number; the blanks that
    // open its stored name put it first.
    EXPECT_EQ(order(BridgeSortType::Custom), (QStringList{"Alpha", "ab", "beta", longName, "Alpha"}));
    BridgeTableOptions options;
    options.sortType = BridgeSortType::RoomNumber;
    const BridgeNameTables tables = build(options);
    EXPECT_EQ(tables.lightingRooms, 5) << "room 1024 cannot be addressed";
    // A room number is split in two: the low eight bits are the room byte and the two above them
    // the lowest bits of the attribute byte, beside the type. Room 1023 is 3 * 256 + 255, hence
    // 255 and 0x80 | 3 = 83. Ten bits end at 1023. Room 3 has type 1, which gives 84.
    EXPECT_EQ(described(tables.rooms.mid(0, 5)), (QStringList{"3/84/0/Alpha", "5/80/0/Alpha", "7/88/0/ab",
                                                              "20/80/0/beta", "255/83/0/" + longName}));
}

TEST_F(BridgeProjectTest, AudioZonesAndTheirButtons) {
    // In ZoneStatus bit n stands for source n: 11 is 1011 in binary, with bits 1 and 3 set, and 3
    // has bit 1 only. Zone 1 has status 1 and thus no source, which keeps it out of the export.
    // ZoneID in the key map counts from zero, so 2 means zone 3.
    sql("INSERT INTO Rooms (RoomNumber, RoomName) VALUES (1, 'Hall');"
        "UPDATE KVHH_Audio SET ZoneStatus = 1 WHERE rowid = 1;"
        "UPDATE KVHH_Audio SET ZoneStatus = 11, ZoneName = 'Lounge zone name long', Source2Name = ' ', "
        "Source3Name = 'A source name of twenty' WHERE rowid = 3;"
        "UPDATE KVHH_Audio SET ZoneStatus = 3, ZoneName = '' WHERE rowid = 4;"
        "DELETE FROM KVHH_Audio_KeyMap;"
        "INSERT INTO KVHH_Audio_KeyMap (ZoneID, Source, keyMap, keyName) VALUES (2, 0, 73, 'a'), (2, 1, 74, "
        "'b'), "
        "(0, 0, 73, 'c'), (NULL, 0, 75, 'd'), (3, 0, 76, 'e');");
    BridgeTableOptions options;
    options.onlyEnabledChannels = true;
    options.ignoreBlankChannels = true;
    const BridgeNameTables tables = build(options);
    // Zone n takes room byte 247 + n, so zone 3 is 250. Zone names are cut to 14 characters,
    // source names to 13, and an empty zone name becomes "Zone 4".
    EXPECT_EQ(described(tables.rooms),
              (QStringList{"1/80/0/Hall", "250/90/0/Lounge zone na", "251/90/0/Zone 4"}));
    // Zone 3 (status 11: sources 1 and 3), zone 4 (status 3: source 1).
    EXPECT_EQ(described(tables.channels),
              (QStringList{"250/80/1/Source 1", "250/80/3/A source name", "251/80/1/Source 1"}));
    EXPECT_EQ(tables.audioChannels, 3);
    EXPECT_EQ(tables.audioButtons, 3) << "zones 3 and 4 are exported; zone 1 (ZoneID 0 and Null) is not";
    const BridgeCountLabels labels = bridgeCountLabels(tables);
    // The room label counts lighting rooms alone, although the list also holds two zones. The
    // channel label does include the audio channels: all 3 of them are sources.
    EXPECT_EQ(labels.rooms, "Rooms =  1");
    EXPECT_EQ(labels.channels, "Channels =  3");
    EXPECT_EQ(labels.scenes, "Scenes =  1");
    EXPECT_EQ(labels.audioChannels, "Audio Channels =  3");
    EXPECT_EQ(labels.audioButtons, "Audio Buttons =  3");
    EXPECT_TRUE(labels.showAudioButtons);
}

TEST_F(BridgeProjectTest, AnEmptyProjectGivesNoEntries) {
    const BridgeNameTables tables = build();
    EXPECT_EQ(tables.roomCount(), 0);
    EXPECT_EQ(tables.channelCount(), 0);
    EXPECT_EQ(tables.sceneCount(), 0);
    EXPECT_FALSE(bridgeCountLabels(tables).showAudioButtons);
}

// ---- Read-back ----

TEST(BridgeReadBack, DecodersJoinContinuationsOfTheSameEntryOnly) {
    // Bit 7 marks a record in use and bit 6 a continuation; the type is in bits 2 to 5 and the
    // high room bits in 0 and 1. So 0x8B with 0xE8 is type 2, room 3 * 256 + 232 = 1000. The
    // continuation for room 5 has no entry to join, and 0x40 lacks bit 7, so both are dropped.
    // "Lo\x01" and "ft" are separate literals because the hex escape would otherwise swallow the
    // f.
    const QByteArray rooms = nameImage({nameRecord(0x84, 4, "Living room wi"),
                                        nameRecord(0xC4, 4, "th a view"), nameRecord(0xC0, 5, "stray"),
                                        nameRecord(0x8B, 0xE8,
                                                   "Lo\x01"
                                                   "ft\x7f"),
                                        QByteArray(16, '\0'), nameRecord(0x40, 4, "skipped")});
    const QList<BridgeReadName> read = decodeNameRecords(rooms, BridgeNameKind::Room);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].room, 4);
    EXPECT_EQ(read[0].attribute, 1);
    EXPECT_EQ(read[0].name, "Living room with a view");
    EXPECT_EQ(read[1].room, 1000);
    EXPECT_EQ(read[1].attribute, 2);
    // Control character 1 is removed from the name, while 0x7f stays.
    EXPECT_EQ(read[1].name, "Loft\x7f");

    // The number is part of the key: the continuation for channel 2 is dropped, and it does not
    // stop the later one for channel 1 from joining. The number takes one byte of the 16-byte
    // record, which leaves 13 for text instead of 14.
    const QByteArray channels =
        nameImage({numberedRecord(0x80, 4, 1, "Twenty-six ch"), numberedRecord(0xC0, 4, 2, "other channel"),
                   numberedRecord(0xC0, 4, 1, "aracters long")});
    const QList<BridgeReadName> channelNames = decodeNameRecords(channels, BridgeNameKind::Channel);
    ASSERT_EQ(channelNames.size(), 1);
    EXPECT_EQ(channelNames[0].number, 1);
    EXPECT_EQ(channelNames[0].name, "Twenty-six characters long");

    // Level records are 20 bytes long. The filler of 0x40 bytes lacks bit 7 and is skipped, and
    // decoded levels are indexed by scene number from 1.
    const QList<BridgeLevelRecord> levels = decodeLevelRecords(
        levelImage({levelRecord(300, 3, {255, 127}), QByteArray(20, '\x40'),
                    levelRecord(4, 15, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})}));
    ASSERT_EQ(levels.size(), 2);
    EXPECT_EQ(levels[0].room, 300);
    EXPECT_EQ(levels[0].channel, 3);
    EXPECT_EQ(levels[0].levels[1], 255);
    EXPECT_EQ(levels[0].levels[2], 127);
    EXPECT_EQ(levels[1].levels[16], 16);
    EXPECT_TRUE(decodeNameRecords(QByteArray(4096, '\0'), BridgeNameKind::Scene).isEmpty());
}

TEST_F(BridgeProjectTest, MergeAddsRoomsAndReplacesOnlyNamesThatDiffer) {
    sql("INSERT INTO Rooms (RoomNumber, RoomName, RoomType, Channel1Description, Channel2Description, "
        "Channel3Description, Channel4Description, Channel5Description, Scene4Name, Scene5Name) VALUES "
        "(4, 'Hall', '0', 'A twenty character d', 'Lamp', 'lamp', 'A&B', 'Old', 'Bright', NULL);");
    // Room 4 is already in the project, so neither its name nor its type is taken from the read;
    // room 250 is new and brings both.
    const QList<BridgeReadName> rooms{{4, 0, 2, "Other name"}, {250, 0, 4, "Lounge"}};
    const QList<BridgeReadName> channels{
        {4, 1, 0, "A twenty char"},  // cut by the bridge: kept
        {4, 2, 0, "Lamp post"},      // the stored text is a prefix of it: replaced
        {4, 3, 0, "Lamp"},           // differs in case only: replaced
        {4, 4, 0, "A+B"},            // what the upload made of "A&B": kept
        {4, 5, 0, ""},               // empty: kept
        {4, 16, 0, "No field"},      // no such channel: skipped
        {4, 0, 0, "No field"},
        {250, 1, 0, "Radio"},
        {7, 1, 0, "No such room read"}};
    // Scenes go through the same mirroring as in the build: scene 1 is compared with Scene4Name,
    // which already holds "Bright", and scene 2 of room 250 is written to Scene3Name. Number 17 is
    // beyond the 16 scenes and is skipped.
    const QList<BridgeReadName> scenes{
        {4, 1, 0, "Bright"}, {4, 5, 0, "Dim"}, {4, 17, 0, "None"}, {250, 2, 0, "Two"}};
    const std::optional<NameMergeCounts> counts = mergeBridgeNames(database_, rooms, channels, scenes);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->addedRooms, 1);
    // Channels 2 and 3 of room 4 and channel 1 of the newly added room 250. Room 7 is neither
    // stored nor among the rooms read, so its channel is not counted.
    EXPECT_EQ(counts->updatedChannels, 3);
    EXPECT_EQ(counts->updatedScenes, 2);
    EXPECT_EQ(nameMergeResultText(*counts), "Added  1 rooms. Updated  3 channels and  2 Scenes");
    EXPECT_EQ(rows("SELECT RoomNumber, RoomName, RoomType, Channel1Description, Channel2Description, "
                   "Channel3Description, Channel4Description, Channel5Description, Scene4Name, Scene5Name, "
                   "Scene3Name, PowerUp IS NULL FROM Rooms ORDER BY RoomNumber"),
              (QStringList{"4|Hall|0|A twenty character d|Lamp post|Lamp|A&B|Old|Bright|Dim||1",
                           "250|Lounge|4|Radio|||||||Two|1"}));
    // The same read again changes nothing.
    const std::optional<NameMergeCounts> again = mergeBridgeNames(database_, rooms, channels, scenes);
    ASSERT_TRUE(again);
    EXPECT_EQ(nameMergeResultText(*again), "Added  0 rooms. Updated  0 channels and  0 Scenes");
}

TEST_F(BridgeProjectTest, MergeIntoAProjectThatCannotBeWrittenChangesNothing) {
    sql("INSERT INTO Rooms (RoomNumber, RoomName) VALUES (4, 'Hall');");
    // Dumped while the file is still writable, so that the comparison at the end covers the whole
    // failed merge.
    const QString before = sqliteDump(database_);
    makeUnwritable(database_);
    QString error;
    EXPECT_FALSE(mergeBridgeNames(database_, {{5, 0, 0, "New"}}, {}, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(sqliteDump(database_), before);
}

TEST_F(BridgeProjectTest, UpdateDimvalsStoresOneChannelOfEachScene) {
    sql("INSERT INTO Rooms (RoomNumber, RoomName, dimvals1, dimvals2) VALUES (4, 'Hall', 'AAAAAAAAAA', NULL),"
        "(1000, 'Far', NULL, NULL);");
    // Indexed by scene number, so slot 0 is unused. Scenes 3 to 16 stay at level 0.
    std::array<quint8, 17> levels{};
    levels[1] = 255;
    levels[2] = 127;
    // The result counts the scenes whose text changed, not the levels that differ: NULL texts
    // become 15 characters and are counted even where the level is 0.
    EXPECT_EQ(updateDimvals(database_, 4, 15, levels), 16) << "every scene's text is padded to 15 characters";
    const QString stored = rows("SELECT dimvals1 FROM Rooms WHERE RoomNumber = 4").value(0);
    // Channel 15 is the fifteenth character: ten stored ones, four blanks as padding, then the
    // level. Byte 255 becomes 100 percent, and 127 becomes 49 because 49.8 is cut, not rounded.
    EXPECT_EQ(stored, QStringLiteral("AAAAAAAAAA    ") + rooms::sceneLevelCharacter(100));
    EXPECT_EQ(rooms::sceneLevelCharacter(100).unicode(), 0x201E) << "code 132 in Windows-1252";
    EXPECT_EQ(rows("SELECT dimvals2 FROM Rooms WHERE RoomNumber = 4").value(0),
              QString(14, ' ') + rooms::sceneLevelCharacter(49));
    EXPECT_EQ(updateDimvals(database_, 4, 15, levels), 0) << "the same levels again change nothing";
    // Room 1000 exists and its texts are NULL, so a write would have changed them; the 0 shows
    // that the call turns this room number down. Channels 0 and 16 lie outside the 15 positions of
    // the text.
    EXPECT_EQ(updateDimvals(database_, 1000, 1, levels), 0);
    EXPECT_EQ(updateDimvals(database_, 4, 0, levels), 0);
    EXPECT_EQ(updateDimvals(database_, 4, 16, levels), 0);
    EXPECT_EQ(updateDimvals(database_, 5, 1, levels), 0) << "no such room";
    EXPECT_EQ(levelUpdateResultText(0), "No levels were updated.");
    EXPECT_EQ(levelUpdateResultText(1), "Updated  1 level.");
    EXPECT_EQ(levelUpdateResultText(16), "Updated  16 levels.");
}

// ---- Room order ----

TEST(BridgeRoomOrder, StoredSortTypes) {
    EXPECT_EQ(sortTypeText(BridgeSortType::Custom), " 3");
    EXPECT_EQ(sortTypeText(BridgeSortType::NameLength), " 0");
    EXPECT_EQ(sortTypeLabel(u" 3"), "Sort: Custom");
    EXPECT_EQ(sortTypeLabel(u"2"), "Sort: Room Number");
    EXPECT_EQ(sortTypeLabel(u" 1"), "Sort: Alphabetical");
    // An empty or unknown text falls back to the name length label.
    EXPECT_EQ(sortTypeLabel(u""), "Sort: Name Length");
    EXPECT_EQ(sortTypeLabel(u"7"), "Sort: Name Length");
    // A stored 0 gives back no order at all rather than NameLength, although the label for an
    // unknown text names that type.
    EXPECT_FALSE(restoredSortType(u" 0"));
    EXPECT_EQ(restoredSortType(u" 3"), BridgeSortType::Custom);
}

// The custom order is listed as stored, which writes nothing; a move numbers the rooms down to one in
// that order first, then swaps the pair.
TEST_F(BridgeProjectTest, CustomOrderIsListedAsStoredAndAMoveNumbersTheRoomsDownToOne) {
    // A and B share 7, so the tie has to be settled by something other than sortOrder, and C has
    // no value, which puts it last.
    sql("INSERT INTO Rooms (RoomNumber, RoomName, sortOrder) VALUES (2, 'B', 7), (1, 'A', 7), (4, 'D', 2), "
        "(3, 'C', NULL);");
    const QByteArray before = fileBytes(database_);
    EXPECT_EQ(roomOrderList(database_, BridgeSortType::Custom),
              (QStringList{"A (Room= 1)", "B (Room= 2)", "D (Room= 4)", "C (Room= 3)"}));
    // Comparing the bytes of the file can reveal a write that leaves all rows equal, which a dump
    // would not show.
    EXPECT_TRUE(fileBytes(database_) == before) << "listing writes nothing";
    // Line 3 ("C") up: position 4 - 3 = 1 takes 2.
    ASSERT_TRUE(saveRoomOrder(database_, 1, false));
    EXPECT_EQ(rows("SELECT RoomName, sortOrder FROM Rooms ORDER BY RoomName"),
              (QStringList{"A|4", "B|3", "C|2", "D|1"}));
    // Without a chosen order the custom clause lists without renumbering.
    sql("UPDATE Rooms SET sortOrder = 9 WHERE RoomName = 'C';");
    EXPECT_EQ(roomOrderList(database_, std::nullopt),
              (QStringList{"C (Room= 3)", "A (Room= 1)", "B (Room= 2)", "D (Room= 4)"}));
    EXPECT_EQ(rows("SELECT sortOrder FROM Rooms WHERE RoomName = 'C'"), QStringList{"9"});
}

TEST_F(BridgeProjectTest, MovesSwapTwoNeighbours) {
    // No sortOrder is given, so the moves below start from rooms that were never placed by hand.
    sql("INSERT INTO Rooms (RoomNumber, RoomName) VALUES (1, 'A'), (2, 'B'), (3, 'C'), (4, 'D'), (5, 'E');");
    roomOrderList(database_, BridgeSortType::Alphabetical);
    ASSERT_TRUE(roomOrderList(database_, BridgeSortType::Custom));
    // Line 1 up: position 5 - 1 = 4 takes 5.
    ASSERT_TRUE(saveRoomOrder(database_, 4, false));
    EXPECT_EQ(*roomOrderList(database_, BridgeSortType::Custom),
              (QStringList{"B (Room= 2)", "A (Room= 1)", "C (Room= 3)", "D (Room= 4)", "E (Room= 5)"}));
    // Line 3 down: position 2 takes 1.
    ASSERT_TRUE(saveRoomOrder(database_, 2, true));
    // D was at position 2 and E at 1; they trade numbers, and the three rooms above keep theirs.
    EXPECT_EQ(rows("SELECT RoomName, sortOrder FROM Rooms ORDER BY sortOrder DESC"),
              (QStringList{"B|5", "A|4", "C|3", "E|2", "D|1"}));
    // Outside the rooms nothing moves.
    const QString before = sqliteDump(database_);
    // A position that no room holds counts as success with nothing to do, unlike the refused move
    // below, which returns false. Position 0 moved up is not read as a move to position 1.
    EXPECT_TRUE(saveRoomOrder(database_, 6, true));
    EXPECT_TRUE(saveRoomOrder(database_, 0, false));
    // The last room has no neighbour below: the move is refused whole.
    EXPECT_FALSE(saveRoomOrder(database_, 1, true));
    EXPECT_EQ(sqliteDump(database_), before);
}

}  // namespace
}  // namespace kestal::test
