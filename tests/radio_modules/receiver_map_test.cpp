// The Nodix receiver mappings as logic: the entry bytes, what a unit cannot hold, the list texts, the
// records kept by row id, and the report's bytes.
#include "common/project_database.h"
#include "database/room_map.h"
#include "receiver_map_data.h"
#include "receiver_map_report.h"
#include "receiver_map_upload.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kestal;
using namespace kestal::radio;

namespace {

// Builds a record of receiver 200, channel 3; std::nullopt stands for an empty field. Tests that
// need another receiver overwrite the two receiver fields.
ReceiverMapRecord mapping(bool active, std::optional<int> room, std::optional<int> channel,
                          std::optional<int> box, std::optional<int> circuit, std::optional<int> profile,
                          const QString& comment = {}) {
    ReceiverMapRecord record;
    record.receiverRoom = 200;
    record.receiverChannel = 3;
    record.active = active;
    record.room = room;
    record.channel = channel;
    record.box = box;
    record.circuit = circuit;
    record.profile = profile;
    record.comment = comment;
    return record;
}

}  // namespace

// The control byte is 64 for active, plus 16 times the circuit's place in its group of four, plus
// the channel. Circuits 5 to 8 also set bit 128 of the profile byte.
TEST(ReceiverMapEntryTest, BytesAddTheActiveBitCircuitPlaceAndChannel) {
    struct Case {
        ReceiverMapRecord record;
        std::array<int, 4> bytes;  // room, control, box, profile
    };
    // Circuit 6 is the second of the upper four: 16 in the control byte and 128 in the profile.
    // Circuit 8 adds 48, and with profile 127 its last byte is 128 + 127 = 255.
    const Case cases[] = {
        {mapping(true, 12, 3, 2, 6, 0), {12, 64 + 16 + 3, 2, 128}},
        {mapping(false, 12, 3, 2, 6, 0), {12, 16 + 3, 2, 128}},
        {mapping(true, 1, 15, 0, 4, 5), {1, 127, 0, 5}},  // added, not ORed: 64 + 48 + 15
        {mapping(true, 1, 2, 3, 5, 5), {1, 64 + 2, 3, 128 | 5}},
        {mapping(true, 1, 2, 3, 8, 127), {1, 64 + 48 + 2, 3, 255}},
        {mapping(true, 1, 2, 3, 0, 0), {1, 64 + 2, 3, 0}},  // no circuit: no circuit bits
        {mapping(true, 1, 2, 3, std::nullopt, 0), {1, 64 + 2, 3, 0}},
        {mapping(false, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const ReceiverMapEntry entry = receiverMapEntry(c.record);
        // Comparing the four bytes as one array shows the whole entry when one of them differs.
        EXPECT_EQ((std::array<int, 4>{entry.room, entry.control, entry.box, entry.profile}), c.bytes)
            << mapLine(c.record).toStdString();
    }
    // Entries are four bytes each from address 32: 32 + 4 * 0 + 1 = 33, and the last byte of the
    // 24th entry is 32 + 4 * 23 + 3 = 127.
    EXPECT_EQ(receiverEntryAddress(0, 1), 33);
    EXPECT_EQ(receiverEntryAddress(23, 3), 127);
}

TEST(ReceiverMapEntryTest, FieldsTheUnitCannotHoldAreNamed) {
    struct Case {
        ReceiverMapRecord record;
        QStringList fields;
    };
    // The first case holds the highest values that pass: room 255, channel 15, box 3 and profile
    // 127. Room 0 is refused as well, and an empty box is named as empty instead of by number.
    const Case cases[] = {
        {mapping(true, 255, 15, 3, 8, 127), {}},
        {mapping(true, 0, 16, 4, 1, -1), {"Room 0", "Channel 16", "Box 4", "Profile -1"}},
        {mapping(true, 256, 1, std::nullopt, 1, 0), {"Room 256", "Box empty"}},
        // Inactive: only the control byte goes out, so only its channel counts.
        {mapping(false, 999, std::nullopt, 9, 1, -1), {}},
        {mapping(false, 999, 16, 9, 1, -1), {"Channel 16"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outOfRangeFields(c.record), c.fields);
}

TEST(ReceiverMapEntryTest, LeftOutRecordsAreReported) {
    // Two more than the 24 a unit holds, so the last two are reported by count, while the bad room
    // is reported by its mapping number, counted from 1: index 2 is mapping 3.
    QList<ReceiverMapRecord> records(26, mapping(true, 1, 1, 0, 1, 0));
    records[2].room = 300;
    EXPECT_EQ(
        leftOutReport(records),
        "Mapping 3 was not uploaded: Room 300.\nThe unit holds 24 mappings: the last 2 were not uploaded.");
    // The first two records are in range and within the 24, and nothing to report gives an empty
    // text.
    EXPECT_EQ(leftOutReport(records.mid(0, 2)), "");
}

TEST(ReceiverMapTextTest, ListLinesKeepTheirBlanks) {
    EXPECT_EQ(receiverLine({200, 3}), "Room:200    Channel:3");
    EXPECT_EQ(mapLine(mapping(true, 12, 3, 2, 6, 0, "Hall \"lamps\"")),
              "Room:12    Channel:3     ->    Box:2     Circuit:6     Hall \"lamps\"");
    // An inactive mapping shows none of its fields, although they are filled in.
    EXPECT_EQ(mapLine(mapping(false, 12, 3, 2, 6, 0)), "Disabled");

    // The name tables are global, so names left by something else in this process would change the
    // expected lists.
    for (QString& name : gRoomNames)
        name.clear();
    for (auto& room : gChannelNames)
        for (QString& name : room)
            name.clear();
    gRoomNames[12] = "Hall";
    gChannelNames[12][3] = "Lamps";
    const QStringList rooms = roomListItems();
    // Items start at room 1, so index 11 is room 12. The expected texts fix the blanks too, which
    // differ between numbers of one, two and three digits.
    ASSERT_EQ(rooms.size(), 255);
    EXPECT_EQ(rooms[0], " 1  ");
    EXPECT_EQ(rooms[11], " 12 Hall");
    EXPECT_EQ(rooms[99], " 100");
    const QStringList channels = channelListItems(12);
    ASSERT_EQ(channels.size(), 15);
    EXPECT_EQ(channels[0], "1  ");
    // A channel with a name begins with a blank, unlike the unnamed channel 1 above.
    EXPECT_EQ(channels[2], " 3 Lamps");
    EXPECT_EQ(channels[14], "15 ");
    EXPECT_EQ(channelListItems(5000).size(), 15);  // outside the tables: numbers only
    // Emptied again so that the names don't leak into tests that run later.
    gRoomNames[12].clear();
    gChannelNames[12][3].clear();
}

TEST(ReceiverMapTextTest, CircuitListsNoteHowOftenACircuitIsUsed) {
    // Box 2 uses circuit 3 twice, once in an inactive mapping, which counts as well. Circuit 12 of
    // box 1 lies beyond the eight circuits the lists show.
    const QList<ReceiverMapRecord> records{
        mapping(true, 1, 1, 2, 3, 0),  mapping(false, 1, 1, 2, 3, 0), mapping(true, 1, 1, 2, 5, 0),
        mapping(true, 1, 1, 9, 3, 0),  // a box outside the table is not counted
        mapping(true, 1, 1, 1, 12, 0),
    };
    const CircuitUse use = countCircuitUse(records);
    // The full list gives the number of uses from two upwards; the short one marks use without a
    // number.
    EXPECT_EQ(circuitItemsFull(use, 2),
              QStringList({"1", "2", "3 (in use  2 times!)", "4", "5 (in use)", "6", "7", "8"}));
    EXPECT_EQ(circuitItemsShort(use, 2),
              QStringList({"1", "2", "3(in use)", "4", "5(in use)", "6", "7", "8"}));
    // A box outside the table, above or below, gives the eight circuits unmarked.
    EXPECT_EQ(circuitItemsFull(use, 9), QStringList({"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(circuitItemsFull(use, -1).size(), 8);
}

namespace {

// Gives each test its own project file with an empty MapData table. `dir_` must stay declared
// before `path_`, whose initializer uses it.
class ReceiverMapDataTest : public ::testing::Test {
  protected:
    ReceiverMapDataTest() : path_(dir_.filePath("project.kvd")) {
        // Leaves an empty file for the connection to open. The temporary QFile closes at the end
        // of the statement, before run() opens the same path.
        QFile(path_).open(QIODevice::WriteOnly);
        run("CREATE TABLE MapData (\"Index\" INTEGER, ReceiverRoom INTEGER, ReceiverChannel INTEGER, Active "
            "BOOLEAN, "
            "Room INTEGER, Channel INTEGER, BoxAddress INTEGER, BoxChannel INTEGER, Profile INTEGER, "
            "Comment VARCHAR(70))");
    }
    // Opens a connection of its own for each statement, so a test can also use it to change the
    // file behind the back of the connection it holds. A failed ASSERT leaves this function only;
    // the calling test goes on.
    void run(const QString& sql) {
        DatabaseConnection connection(path_);
        QSqlQuery query(connection.database());
        ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
    }
    QTemporaryDir dir_;
    QString path_;
};

}  // namespace

TEST_F(ReceiverMapDataTest, ReceiversAndTheirRecordsComeInStoredOrder) {
    // Receiver 200/3 comes twice with 100/1 between, and the Active column holds -1, 0, 1 and
    // NULL, which covers the order, the grouping and the reading of the flag.
    run("INSERT INTO MapData (ReceiverRoom, ReceiverChannel, Active, Room, Channel, BoxAddress, BoxChannel, "
        "Profile, "
        "Comment) VALUES (200, 3, -1, 12, 3, 2, 6, 0, 'a'), (100, 1, 0, 4, 1, 0, 1, 0, 'b'), "
        "(200, 3, 1, 13, 4, 1, 2, 0, 'c'), (200, 4, NULL, 5, 5, 0, 1, 0, 'd')");
    DatabaseConnection connection(path_);
    // Each receiver is listed once, at the place of its first record, and not sorted: 200/3 comes
    // before 100/1.
    EXPECT_EQ(readReceivers(connection.database()), QList<ReceiverAddress>({{200, 3}, {100, 1}, {200, 4}}));
    QList<ReceiverMapRecord> records = readReceiverRecords(connection.database(), ReceiverAddress{200, 3});
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].comment, "a");
    EXPECT_TRUE(records[0].active);  // -1 and 1 are both checked
    EXPECT_TRUE(records[1].active);
    EXPECT_FALSE(readReceiverRecords(connection.database(), ReceiverAddress{200, 4})[0].active);  // empty
    // Without a receiver the records are not filtered, so all four come back.
    EXPECT_EQ(readReceiverRecords(connection.database(), std::nullopt).size(), 4);

    QString error;
    // The new record is stored with an empty room and comes last among its receiver's records; the
    // returned row id is what later updates and deletions go by.
    const std::optional<qint64> added = addReceiverRecord(connection.database(), {200, 3}, &error);
    ASSERT_TRUE(added) << error.toStdString();
    records = readReceiverRecords(connection.database(), ReceiverAddress{200, 3});
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[2].rowId, *added);
    EXPECT_FALSE(records[2].room);
    records[2].room = 7;
    records[2].active = true;
    // Both kinds of quote must survive storing and reading unchanged.
    records[2].comment = "it's \"new\"";
    ASSERT_TRUE(updateReceiverRecord(connection.database(), records[2], &error));
    ASSERT_TRUE(deleteReceiverRecord(connection.database(), records[0].rowId, &error));
    // With the first record deleted, the changed one moves from index 2 to index 1.
    records = readReceiverRecords(connection.database(), ReceiverAddress{200, 3});
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[1].room, 7);
    EXPECT_EQ(records[1].comment, "it's \"new\"");
}

// The input covers quotes inside a comment, an inactive mapping, a letter outside ASCII, an empty
// circuit and a second receiver. Comparing bytes also fixes the encoding and the line ends.
TEST(ReceiverMapReportTest, TwoReceiversGiveTheExpectedFileByteForByte) {
    ReportedReceiver first{
        {200, 3},
        {mapping(true, 12, 3, 2, 6, 0, "Hall \"main\" lights"), mapping(false, 13, 1, 2, 6, 0),
         mapping(true, 14, 15, 0, 1, 0, QString::fromUtf8("Caf\u00e9"))}};
    ReceiverMapRecord other = mapping(true, 1, 2, 3, std::nullopt, 0);
    // The helper fills in receiver 200/3, so the second receiver's address is set by hand.
    other.receiverRoom = 100;
    other.receiverChannel = 1;
    const ReportedReceiver second{{100, 1}, {other}};
    QFile expected(QStringLiteral(KESTAL_RADIO_FIXTURES "/mapping_report.csv"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(mappingReport({first, second}), expected.readAll());
    // No receivers give no bytes at all, not even a heading.
    EXPECT_EQ(mappingReport({}), QByteArray());
}

// A record another program deleted after it was read: its update and its deletion each say so, naming
// the file, and no other record takes the change.
TEST_F(ReceiverMapDataTest, ARecordDeletedMeanwhileIsSaidWhenItIsStoredOrDeleted) {
    run("INSERT INTO MapData (ReceiverRoom, ReceiverChannel, Active, Comment) VALUES (200, 3, 1, 'a'), "
        "(200, 3, 1, 'b')");
    DatabaseConnection connection(path_);
    QList<ReceiverMapRecord> records = readReceiverRecords(connection.database(), ReceiverAddress{200, 3});
    ASSERT_EQ(records.size(), 2);
    // Deleted through a second connection, so `records` still holds the row id of a row that is
    // gone.
    run("DELETE FROM MapData WHERE Comment = 'a'");
    const QString gone = QStringLiteral(
                             "The receiver map record is no longer in the project file '%1' (another "
                             "program may have deleted it): the change was not kept.")
                             .arg(QFileInfo(path_).absoluteFilePath());
    records[0].comment = QStringLiteral("Lobby");
    QString error;
    EXPECT_FALSE(updateReceiverRecord(connection.database(), records[0], &error));
    EXPECT_EQ(error, gone);
    // Emptied so that the second check can't pass on the message left by the update.
    error.clear();
    EXPECT_FALSE(deleteReceiverRecord(connection.database(), records[0].rowId, &error));
    EXPECT_EQ(error, gone);
    const QList<ReceiverMapRecord> left = readReceiverRecords(connection.database(), std::nullopt);
    // The other record still has its own comment, not "Lobby", and was not deleted in place of the
    // missing one.
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].comment, QStringLiteral("b"));
}
