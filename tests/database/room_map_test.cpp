/*
 * Checks how makeRoomMap() turns the Rooms and KVHH_Audio tables of the project file into the
 * global arrays gRoomPresent, gRoomNames and gChannelNames. A test sets up the SQLite file named
 * by gDatabasePath, calls makeRoomMap(), which takes no argument, and then compares the arrays.
 * Because the path and the arrays outlive a test object, the fixture clears them before and after
 * a test.
 */
#include "database/room_map.h"

#include "common/project_database.h"
#include "database_test_support.h"

namespace kestal::test {
namespace {

// The script ends with a complete statement, so project() can append INSERT statements to it
// directly. Channel numbers run from 1 to 15, which gives the columns Channel1Description to
// Channel15Description.
QString roomsTable() {
    QString sql = QStringLiteral("CREATE TABLE Rooms (RoomNumber INTEGER, RoomName VARCHAR(50)");
    for (int c = 1; c <= 15; ++c)
        sql += QStringLiteral(", Channel%1Description VARCHAR(50)").arg(c);
    return sql + QStringLiteral(");\nCREATE TABLE KVHH_Audio (ZoneName VARCHAR(32), ZoneStatus INTEGER);\n");
}

class RoomMapTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        gDatabasePath = path(QStringLiteral("project.kvd"));
        clearTables();
    }
    void TearDown() override {
        clearTables();
        gDatabasePath.clear();
        DatabaseTest::TearDown();
    }
    static void clearTables() { clearRoomMap(); }
    // Can run once per file, since its CREATE TABLE statements fail on tables that exist; a test
    // that changes the data later calls runSqliteScript() itself.
    void project(const QString& rows) { runSqliteScript(gDatabasePath, roomsTable() + rows); }
    static QList<int> presentRooms() {
        QList<int> rooms;
        // Index 0 and the rooms above 255 are looked at too, so a row wrongly stored there shows
        // up in the result.
        for (int r = 0; r <= kRoomMapRooms; ++r)
            if (gRoomPresent[r])
                rooms.append(r);
        return rooms;
    }
};

TEST_F(RoomMapTest, NamesAndChannelDescriptionsOfRoomsOneTo255) {
    // Rooms 0, 256, -3 and 40000 are out of range, and NULL and 'abc' give no number. Room 9
    // stands after them in the table and must still be taken.
    project(QStringLiteral(
        "INSERT INTO Rooms (RoomNumber, RoomName, Channel1Description, Channel15Description) "
        "VALUES (4, 'Lounge', 'Lamp', 'Fan'), (0, 'Nowhere', 'x', NULL), (256, 'Too high', 'x', NULL), "
        "(-3, 'Negative', 'x', NULL), (255, 'Last', NULL, 'Spots'), (7, NULL, 'Unnamed lamp', NULL), "
        "(NULL, 'No number', 'x', NULL), ('abc', 'Not a number', 'x', NULL), (40000, 'Overflow', 'x', NULL), "
        "(9, 'After the faulty rows', NULL, NULL);"));
    gRoomPresent[300] = true;  // as the room editor marks rooms above 255
    gRoomNames[300] = QStringLiteral("kept");

    makeRoomMap();

    EXPECT_EQ(presentRooms(), (QList<int>{4, 7, 9, 255, 300}));
    EXPECT_EQ(gRoomNames[4], "Lounge");
    EXPECT_EQ(gChannelNames[4][1], "Lamp");
    EXPECT_EQ(gChannelNames[4][2], "");
    EXPECT_EQ(gChannelNames[4][15], "Fan");
    EXPECT_EQ(gRoomNames[7], "");
    EXPECT_EQ(gChannelNames[7][1], "Unnamed lamp");
    EXPECT_EQ(gRoomNames[9], "After the faulty rows");
    EXPECT_EQ(gRoomNames[255], "Last");
    EXPECT_EQ(gChannelNames[255][15], "Spots");
    EXPECT_EQ(gRoomNames[0], "");
    EXPECT_EQ(gRoomNames[300], "kept");
    EXPECT_EQ(gChannelNames[0][1], "");
}

TEST_F(RoomMapTest, RowsOfOneRoomNumberAreTakenInNameOrderWithoutRegardToCase) {
    // By name without regard to case the order is "a hall", "B hall", "c hall": the last name wins, and
    // each channel keeps the last description that is not empty.
    project(QStringLiteral(
        "INSERT INTO Rooms (RoomNumber, RoomName, Channel1Description, Channel2Description, "
        "Channel3Description) VALUES (5, 'B hall', 'b1', '', NULL), (5, 'c hall', NULL, NULL, 'c3'), "
        "(5, 'a hall', 'a1', 'a2', 'a3');"));

    makeRoomMap();

    EXPECT_EQ(gRoomNames[5], "c hall");
    // Sorting by character code would take "B hall" before "a hall" and leave "a1" here. Without
    // regard to case "b1" comes second, and the NULL of "c hall" does not replace it.
    EXPECT_EQ(gChannelNames[5][1], "b1");
    EXPECT_EQ(gChannelNames[5][2], "a2");
    EXPECT_EQ(gChannelNames[5][3], "c3");
}

TEST_F(RoomMapTest, RowsOfEqualNamesCountInTheTablesOrder) {
    // "Hall" and "HALL" are one name: the row later in the table wins, also over an earlier name that
    // sorts after neither; a row without a name comes first of all.
    project(QStringLiteral(
        "INSERT INTO Rooms (RoomNumber, RoomName, Channel1Description, Channel2Description) VALUES "
        "(6, 'HALL', 'first', 'first'), (6, NULL, 'unnamed', 'unnamed'), (6, 'Hall', 'second', NULL), "
        "(6, 'ante', 'ante', 'ante');"));

    makeRoomMap();

    EXPECT_EQ(gRoomNames[6], "Hall");
    // The rows are taken as NULL, "ante", "HALL", "Hall". Channel 1 therefore ends with "second",
    // while channel 2 keeps "first" because the last row has NULL there.
    EXPECT_EQ(gChannelNames[6][1], "second");
    EXPECT_EQ(gChannelNames[6][2], "first");
}

TEST_F(RoomMapTest, RoomNumbersAreReadAsShortIntegersWhateverTheyAreStoredAs) {
    // Fractions go to the even neighbour: 0.5 is room 0 and 255.5 room 256, outside the map.
    project(QStringLiteral(
        "INSERT INTO Rooms (RoomNumber, RoomName) VALUES (0.5, 'Half'), (1.5, 'Two'), (2.5, 'Also two'), "
        "(255.5, 'Over'), (255.4, 'Last'), (' 7 ', 'Text seven'), ('300', 'Text 300'), "
        "(X'34', 'Blob'), (-0.4, 'Minus zero');"));

    makeRoomMap();

    // 1.5 and 2.5 both become 2, 255.4 becomes 255, and the blob X'34' is the character 4. '300'
    // is too high and -0.4 becomes 0, so neither is listed.
    EXPECT_EQ(presentRooms(), (QList<int>{2, 4, 7, 255}));
    // 'Also two' has the same room number but sorts before 'Two', so the later name stays.
    EXPECT_EQ(gRoomNames[2], "Two");
    EXPECT_EQ(gRoomNames[7], "Text seven");
    EXPECT_EQ(gRoomNames[255], "Last");
}

TEST_F(RoomMapTest, ARoomTableWithoutSomeColumnsStillListsItsRoomsAndZones) {
    // Column names match in any capitals.
    runSqliteScript(gDatabasePath,
                    QStringLiteral("CREATE TABLE Rooms (roomname VARCHAR(50), ROOMNUMBER INTEGER, "
                                   "channel2Description VARCHAR(50));"
                                   "CREATE TABLE KVHH_Audio (ZoneName VARCHAR(32), ZoneStatus INTEGER);"
                                   "INSERT INTO Rooms VALUES ('Hall', 3, 'Spots');"
                                   "INSERT INTO KVHH_Audio VALUES ('Bar', 1);"));
    makeRoomMap();
    EXPECT_EQ(presentRooms(), (QList<int>{3, 248}));
    EXPECT_EQ(gRoomNames[3], "Hall");
    EXPECT_EQ(gChannelNames[3][1], "");
    EXPECT_EQ(gChannelNames[3][2], "Spots");

    // Without room numbers no row names a room; the zones are still listed.
    runSqliteScript(gDatabasePath, QStringLiteral("ALTER TABLE Rooms DROP COLUMN RoomNumber;"));
    makeRoomMap();
    EXPECT_EQ(presentRooms(), QList<int>{248});
}

TEST_F(RoomMapTest, ActiveAudioZonesBecomeRoomsFrom248InTableOrder) {
    project(QStringLiteral(
        "INSERT INTO Rooms (RoomNumber, RoomName, Channel1Description) VALUES (249, 'Real room', 'Kept');"
        "INSERT INTO KVHH_Audio VALUES ('Bar', 1), ('Off', 0), ('Pool', 3), ('Terrace', 5), "
        "('Even', 2), ('Gone', 0);"));

    makeRoomMap();

    // The odd statuses 1, 3 and 5 count as active, while 0 and 2 do not.
    EXPECT_EQ(presentRooms(), (QList<int>{248, 249, 250}));
    EXPECT_EQ(gRoomNames[248], "Bar (Audio Zone  1)");
    // Zones are numbered by active rows, not by table rows: 'Pool' is the third row but zone 2,
    // hence room 248 + 1. The zone's name replaces 'Real room', while the channel description from
    // Rooms stays.
    EXPECT_EQ(gRoomNames[249], "Pool (Audio Zone  2)");
    EXPECT_EQ(gChannelNames[249][1], "Kept");
    EXPECT_EQ(gRoomNames[250], "Terrace (Audio Zone  3)");
}

TEST_F(RoomMapTest, AtMostSixZonesAndFaultyZoneRowsAreSkipped) {
    project(QStringLiteral(
        "INSERT INTO KVHH_Audio VALUES ('Z1', 1), ('No status', NULL), (NULL, 1), ('Z3', 1), ('Z4', 1), "
        "('Z5', 1), ('Z6', 1), ('Z7', 1);"));

    makeRoomMap();

    // The row with a NULL status takes no number, so 'Z6' becomes the sixth zone in room 248 + 5 =
    // 253 and 'Z7' is left out.
    EXPECT_EQ(presentRooms(), (QList<int>{248, 249, 250, 251, 252, 253}));
    EXPECT_EQ(gRoomNames[248], "Z1 (Audio Zone  1)");
    // A zone without a name still takes a number and a room; its name is just the suffix with its
    // leading blank.
    EXPECT_EQ(gRoomNames[249], " (Audio Zone  2)");
    EXPECT_EQ(gRoomNames[253], "Z6 (Audio Zone  6)");
    EXPECT_EQ(gRoomNames[254], "");
}

TEST_F(RoomMapTest, AProjectWithoutRoomsOrFileLeavesNothingOfThePreviousBuild) {
    project(
        QStringLiteral("INSERT INTO Rooms (RoomNumber, RoomName, Channel1Description) "
                       "VALUES (4, 'Lounge', 'Lamp');"));
    makeRoomMap();
    // Stops here if the first build found nothing, as the emptiness checks below would then pass
    // without proving anything.
    ASSERT_EQ(gRoomNames[4], "Lounge");

    runSqliteScript(gDatabasePath, QStringLiteral("DELETE FROM Rooms;"));
    makeRoomMap();
    EXPECT_EQ(presentRooms(), QList<int>{});
    EXPECT_EQ(gRoomNames[4], "");
    EXPECT_EQ(gChannelNames[4][1], "");

    // Fills the map again, so that the build from a file that does not exist has a room to remove.
    runSqliteScript(gDatabasePath,
                    QStringLiteral("INSERT INTO Rooms (RoomNumber, RoomName) VALUES (4, 'L');"));
    makeRoomMap();
    ASSERT_EQ(presentRooms(), QList<int>{4});
    gDatabasePath = path(QStringLiteral("missing.kvd"));
    makeRoomMap();
    EXPECT_EQ(presentRooms(), QList<int>{});
}

TEST_F(RoomMapTest, FactoryProjectHasItsDefaultRoomAndNoActiveZone) {
    gDatabasePath = QStringLiteral(KESTAL_FACTORY_DATABASE);
    makeRoomMap();
    EXPECT_EQ(presentRooms(), QList<int>{4});
    EXPECT_EQ(gRoomNames[4], "Default Room");
}

}  // namespace
}  // namespace kestal::test
