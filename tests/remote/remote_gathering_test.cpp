/*
 * Checks how the rooms, channels, scenes, audio zones and virtual buttons of a project database
 * become the remote's lists. The tests write rows with sql, call gather and compare the lists,
 * often as lines of text made by roomLines and itemLines. All gathers of a test fill the same
 * lists member, so its contents have to be compared before the next gather replaces them. Tests
 * that need audio rows call audioZones before gathering; the rest leave the six factory zones as
 * they are, and none of those turns up in their results.
 */
#include "remote_gathering.h"
#include "common/project_database.h"
#include "remote_config_lists.h"
#include "remote_project_test.h"

namespace kestal::test {
namespace {

// Keeps the list's order, so comparing the lines checks the sorting too. Just the stored entries
// appear here; count() can be higher once the list is full.
QStringList roomLines(const RemoteConfigLists& lists) {
    QStringList lines;
    for (const RemoteRoomEntry& room : lists.rooms.entries())
        lines.append(QStringLiteral("%1 %2 %3").arg(room.number).arg(room.typeCode).arg(room.name));
    return lines;
}

// Serves channels, scenes and buttons alike, as their lists share one entry type. A blank name
// leaves the line ending in a space, as in "12 67 ", and expected texts must carry that space.
template <class List>
QStringList itemLines(const List& list, bool withId = false) {
    QStringList lines;
    for (const RemoteItemEntry& item : list.entries()) {
        QString line = QStringLiteral("%1 %2 ").arg(item.room).arg(item.code);
        if (withId)
            line += QStringLiteral("%1 ").arg(item.buttonId);
        lines.append(line + item.name);
    }
    return lines;
}

class GatheringTest : public RemoteProjectTest {
  protected:
    // Reads the database afresh on each call, so rows changed by sql since the last gather count.
    // By default disabled channels are taken as well, but those with a blank name are not.
    GatheringSummary gather(bool onlyEnabled = false, bool ignoreBlank = true) {
        return gatherRemoteConfig(gDatabasePath, {onlyEnabled, ignoreBlank}, lists);
    }
    // Zones 1, 3 and 6 taken; 3 and 5 copy zone 1; 5 ignores buttons; 2 (status 1) and 4 (status beyond
    // 16 bits) not taken.
    void audioZones() {
        // The statuses are sums of bits, where bit n enables source n: 7 enables sources 1 and 2,
        // and 9 enables source 3. 512 makes a zone copy zone 1 and 1024 makes it ignore buttons,
        // so 515 is 512 + 3 and 1536 is 1024 + 512. The first statement blanks sources 3 to 8 in
        // every zone, which leaves names in sources 1 and 2 at most.
        sql(QStringLiteral(
            "UPDATE KVHH_Audio SET Source3Name = ' ', Source4Name = ' ', Source5Name = ' ', Source6Name = ' "
            "', "
            "Source7Name = ' ', Source8Name = ' ';"
            "UPDATE KVHH_Audio SET ZoneName = 'Living room audio zone', ZoneStatus = 7, Source1Name = "
            "'Radio', "
            "Source2Name = 'CD' WHERE rowid = 1;"
            "UPDATE KVHH_Audio SET ZoneStatus = 1 WHERE rowid = 2;"
            "UPDATE KVHH_Audio SET ZoneName = 'Kitchen', ZoneStatus = 515, Source1Name = 'Own A' WHERE rowid "
            "= 3;"
            "UPDATE KVHH_Audio SET ZoneStatus = 70001 WHERE rowid = 4;"
            "UPDATE KVHH_Audio SET ZoneStatus = 1536 WHERE rowid = 5;"
            "UPDATE KVHH_Audio SET ZoneName = '', ZoneStatus = 9, Source1Name = NULL, Source2Name = 'TV' "
            "WHERE rowid = 6;"));
    }
    RemoteConfigLists lists;
};

// The type code is 64 plus the room type: type 1 gives 65, a missing type 64, and type 18 gives 66
// just as type 2 does. Names are cut to 14 characters.
TEST_F(GatheringTest, RoomsComeInNameOrderWithoutTheExcludedOnes) {
    sql(QStringLiteral(
        "INSERT INTO Rooms (RoomNumber, RoomName, ChannelEnable, RoomType) VALUES "
        "(2, 'Bedroom', NULL, NULL), (30, 'Attic', '0', '1'), (5, 'Cellar', '32768', '0'), "
        "(256, 'Annex', NULL, NULL), (-1, 'Aardvark', NULL, NULL), (0, 'zero room', NULL, '2'), "
        "(7, 'a very long room name', '32767', '18'), (8, 'attic', NULL, NULL), (9, 'Mixed', '-32768', "
        "NULL), "
        "(10, 'Odd mask', 'junk', NULL), (11, 'Huge mask', '70000', NULL), (NULL, 'No number', NULL, "
        "NULL);"));

    const GatheringSummary summary = gather();

    // Attic and attic keep the table's order; bit 15 (either way round), numbers outside 0 to 255, no
    // number at all and a mask beyond 16 bits keep a room off the remote.
    EXPECT_EQ(roomLines(lists), (QStringList{"7 66 a very long ro", "30 65 Attic", "8 64 attic",
                                             "2 64 Bedroom", "10 64 Odd mask", "0 66 zero room"}));
    // Six of the twelve rows stay. Room 7 has all 15 channel bits set in its mask (32767) and is
    // still listed, since bit 15 alone decides about the room; the unreadable mask 'junk' does not
    // exclude room 10.
    EXPECT_EQ(lists.rooms.count(), 6);
    EXPECT_EQ(summary.lightingRooms, 6);
    EXPECT_EQ(lists.channels.count(), 0);
    EXPECT_EQ(lists.scenes.count(), 0);
}

// Field n gets code 69 - n, so Scene1Name becomes 68 and Scene4Name 65, and the lines come in code
// order. The long name stays whole in the list; placeSceneRecord cuts it when the record is
// written.
TEST_F(GatheringTest, SceneNamesComeFromTheReversedFields) {
    sql(QStringLiteral(
        "INSERT INTO Rooms (RoomNumber, RoomName, Scene1Name, Scene2Name, Scene3Name, Scene4Name) VALUES "
        "(3, 'Den', 'Night', NULL, '', 'A scene name longer than fourteen'), (4, 'Off room', 'x', 'x', 'x', "
        "'x');"
        "UPDATE Rooms SET ChannelEnable = '32768' WHERE RoomNumber = 4;"));

    gather();

    // NULL and empty names give no entry, and a room kept off by bit 15 takes its scenes with it.
    EXPECT_EQ(itemLines(lists.scenes), (QStringList{"3 65 A scene name longer than fourteen", "3 68 Night"}));
}

// A set bit in ChannelEnable disables a channel: '2' is bit 1, which turns off channel 2.
TEST_F(GatheringTest, ChannelsFollowBothFilters) {
    sql(QStringLiteral(
        "INSERT INTO Rooms (RoomNumber, RoomName, ChannelEnable, Channel1Description, Channel2Description, "
        "Channel3Description, Channel5Description) VALUES (12, 'Kitchen', '2', 'Spots', 'Under cupboard "
        "lights', "
        "'', 'Fan');"));
    QStringList all{"12 65 Spots", "12 66 Under cupboard", "12 67 ", "12 68 ", "12 69 Fan"};
    // Channels 6 to 15 have no description, so with blanks taken they appear as codes 70 to 79
    // with an empty name.
    for (int c = 6; c <= 15; ++c)
        all.append(QStringLiteral("12 %1 ").arg(64 + c));
    QStringList enabled = all;
    // Index 1 is channel 2, the one the mask disables.
    enabled.removeAt(1);
    struct Case {
        bool onlyEnabled;
        bool ignoreBlank;
        QStringList channels;
    };
    const Case cases[] = {
        {false, true, {"12 65 Spots", "12 66 Under cupboard", "12 69 Fan"}},
        {true, true, {"12 65 Spots", "12 69 Fan"}},
        {false, false, all},
        {true, false, enabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "only enabled " << c.onlyEnabled << ", ignore blank " << c.ignoreBlank);
        // Four gathers go into the same lists, so the counts match only if each gather starts from
        // empty lists.
        gather(c.onlyEnabled, c.ignoreBlank);
        EXPECT_EQ(itemLines(lists.channels), c.channels);
        EXPECT_EQ(lists.channels.count(), c.channels.size());
    }
}

// A zone's room number is 247 plus the zone number, which makes zone 1 room 248 and zone 6 room
// 253, and its type code is 67. Source n has code 64 + n. Zone 6 has an empty name and is listed
// as "Zone 6".
TEST_F(GatheringTest, ZonesThatCopyZoneOneTakeItsSourcesInterleaved) {
    audioZones();
    sql(QStringLiteral(
        "INSERT INTO Rooms (RoomNumber, RoomName, Channel1Description) VALUES (1, 'Hall', 'Lamp');"));

    const GatheringSummary summary = gather();

    // Zone 2 (status 1) and zone 4 (beyond 16 bits) are not taken; zone 5 is not taken either, but
    // copies zone 1's sources all the same.
    EXPECT_EQ(roomLines(lists),
              (QStringList{"1 64 Hall", "248 67 Living room au", "250 67 Kitchen", "253 67 Zone 6"}));
    // Source 1 of zones 1, 3 and 5 comes before source 2 of any of them. Zone 3's own source name
    // 'Own A' is not used, and room 252 has sources without having a room entry.
    EXPECT_EQ(itemLines(lists.channels),
              (QStringList{"1 65 Lamp", "248 65 Radio", "250 65 Radio", "252 65 Radio", "248 66 CD",
                           "250 66 CD", "252 66 CD", "253 66 TV"}));
    EXPECT_EQ(summary.lightingRooms, 1);
    // Two sources in each of zones 1, 3 and 5, plus zone 6's 'TV'. Taking enabled sources only, as
    // below, loses just 'TV': copying zones go by zone 1's enable bits. By their own bits, zone 3
    // would give one source and zone 5 none.
    EXPECT_EQ(summary.audioChannels, 7);

    // Only enabled sources: zone 6 has source 3 enabled, whose name is blank, and not source 2.
    EXPECT_EQ(gather(true, true).audioChannels, 6);
    // Blank channels and sources taken, the sources under their numbers.
    gather(false, false);
    // The 15 channels of Hall, 8 sources in each of zones 1, 3 and 5, and 8 in zone 6.
    EXPECT_EQ(lists.channels.count(), 15 + 8 * 3 + 8);
    EXPECT_TRUE(itemLines(lists.channels).contains("250 67 Source 3"));
    EXPECT_TRUE(itemLines(lists.channels).contains("253 65 Source 1"));
}

// ZoneID counts from 0, so 5 is zone 6, and a NULL zone reads as zone 1, whereas a NULL source
// drops the row. Sources 0 to 7 with ids 73 to 127 are kept; 72, 128 and source 8 lie just
// outside.
TEST_F(GatheringTest, VirtualButtonsOfTakenZonesWithKnownIds) {
    audioZones();
    sql(QStringLiteral(
        "INSERT INTO KVHH_Audio_KeyMap (ZoneID, Source, keyMap, keyName) VALUES "
        "(0, 0, 73, 'Vol up'), (0, -1, 74, 'Withdrawn'), (0, 1, 1, 'New Button'), (0, 1, 72, 'No id'), "
        "(0, 1, 128, 'Too high'), (1, 0, 75, 'Zone 2 button'), (2, 7, 127, 'Zone 3 own'), (5, 2, 80, 'Six'), "
        "(0, 70000, 76, 'Source overflow'), (0, 3, 99999, 'Id overflow'), (0, 8, 76, 'No such source'), "
        "(9, 0, 73, 'No such zone'), (0, NULL, 77, 'No source'), (NULL, 1, 78, 'Zone 1 by default');"));

    gather();

    // Zone 1's buttons are copied to zone 3, not to zone 5, which ignores virtual buttons.
    const QStringList buttons{"248 64 73 Vol up",
                              "250 64 73 Vol up",
                              "250 71 127 Zone 3 own",
                              "253 66 80 Six",
                              "248 65 78 Zone 1 by default",
                              "250 65 78 Zone 1 by default"};
    // The lines follow the table's order, with zone 3's copy right after each button of zone 1.
    // Zone 3 keeps its own button 127 besides the copies.
    EXPECT_EQ(itemLines(lists.buttons, true), buttons);
    EXPECT_EQ(lists.buttons.count(), 6);
    EXPECT_TRUE(gatheringLabels({}, lists).showAudioButtons);

    // A zone 1 that ignores its buttons still passes them on.
    sql(QStringLiteral("UPDATE KVHH_Audio SET ZoneStatus = 1031 WHERE rowid = 1;"));
    gather();
    // 1031 is 7 + 1024: the sources stay enabled, and just the lines of room 248 go.
    EXPECT_EQ(itemLines(lists.buttons, true), (QStringList{"250 64 73 Vol up", "250 71 127 Zone 3 own",
                                                           "253 66 80 Six", "250 65 78 Zone 1 by default"}));
}

TEST_F(GatheringTest, CountsGoOnPastWhatTheListsHold) {
    QString rooms = QStringLiteral(
        "INSERT INTO Rooms (RoomNumber, RoomName, Channel1Description, "
        "Channel2Description, Channel3Description, Channel4Description) VALUES ");
    // The numbers are padded to two digits so that name order equals number order; unpadded, R10
    // would sort before R2.
    for (int r = 0; r < 70; ++r)
        rooms += QStringLiteral("%1(%2, 'R%3', 'a', 'b', 'c', 'd')")
                     .arg(r ? "," : "")
                     .arg(r)
                     .arg(r, 2, 10, QChar('0'));
    sql(rooms + QLatin1Char(';'));

    gather();

    EXPECT_EQ(lists.rooms.count(), 70);
    // Stops the test here on a mismatch, because last() must not be called on an empty list.
    ASSERT_EQ(lists.rooms.entries().size(), kRemoteRoomCapacity);
    // R64 is the 65th name, so the list keeps the first rooms in name order and drops the rest,
    // while count() still reaches 70.
    EXPECT_EQ(lists.rooms.entries().last().name, "R64");
    EXPECT_EQ(lists.channels.count(), 280);
    EXPECT_EQ(lists.channels.entries().size(), kRemoteItemCapacity);
}

TEST_F(GatheringTest, LabelsAndAProjectThatCannotBeRead) {
    audioZones();
    sql(
        QStringLiteral("INSERT INTO Rooms (RoomNumber, RoomName, Scene4Name, Channel1Description) VALUES "
                       "(1, 'Hall', 'On', 'Lamp'), (2, 'Den', NULL, 'Lamp');"));
    const GatheringLabels labels = gatheringLabels(gather(), lists);
    // The label counts lighting rooms only; the three zones taken are in the room list but not in
    // this number.
    EXPECT_EQ(labels.rooms, "Rooms =  2");
    // Two lamps and the seven audio sources: unlike the room label, this one includes the audio
    // part.
    EXPECT_EQ(labels.channels, "Channels =  9");
    EXPECT_EQ(labels.scenes, "Scenes =  1");
    EXPECT_EQ(labels.audioChannels, "Audio Channels =  7");
    EXPECT_EQ(labels.audioButtons, "Audio Buttons =  0");
    EXPECT_FALSE(labels.showAudioButtons);

    // Every step fails: nothing is gathered, and what was there before is gone.
    gatherRemoteConfig(path(QStringLiteral("missing.kvd")), {}, lists);
    EXPECT_EQ(lists.rooms.count(), 0);
    EXPECT_TRUE(lists.rooms.entries().isEmpty());
    EXPECT_EQ(lists.channels.count(), 0);
    // Tables without some of their columns: what is there is gathered.
    sql(QStringLiteral("DROP TABLE KVHH_Audio_KeyMap; ALTER TABLE Rooms DROP COLUMN ChannelEnable;"));
    gather();
    // Hall, Den and the three zones taken. Without the ChannelEnable column no room counts as
    // excluded.
    EXPECT_EQ(lists.rooms.count(), 5);
    EXPECT_EQ(lists.buttons.count(), 0);
}

}  // namespace
}  // namespace kestal::test
