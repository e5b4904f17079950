/*
 * Checks how loadCanUsage turns the device rows of a project file into two global sets of flags,
 * one for UIDs and one for room and device pairs. Each test writes a small database, points
 * gDatabasePath at it, calls loadCanUsage and collects the raised flags into sets to compare. The
 * path has to be set before the call. Flags and path are global, so the fixture clears them around
 * each test.
 */
#include "link/wired_usage.h"
#include "common/project_database.h"

#include <gtest/gtest.h>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <set>
#include <utility>

using namespace kestal;

namespace {

// The cells are variants so that a row can hold odd number texts as well as a database null.
struct Row {
    QVariant uid;
    QVariant room;
    QVariant device;
};

// Walks the whole range including kMaxWiredUid itself, so a flag raised by mistake appears in the
// comparison too.
std::set<int> markedUids() {
    std::set<int> uids;
    for (int uid = 0; uid <= kMaxWiredUid; ++uid) {
        if (gUidInUse[uid])
            uids.insert(uid);
    }
    return uids;
}

// Rooms and devices start at 0 here although the loader marks neither, so a wrong mark at 0 would
// be seen.
std::set<std::pair<int, int>> markedPairs() {
    std::set<std::pair<int, int>> pairs;
    for (int room = 0; room <= kMaxUsageRoom; ++room) {
        for (int device = 0; device <= kMaxUsageDevice; ++device) {
            if (gAddressInUse[room][device])
                pairs.insert({room, device});
        }
    }
    return pairs;
}

// A null variant that still has the string type; bound to a query it stores NULL, not an empty
// text.
const QVariant kNull = QVariant(QMetaType::fromType<QString>());

}  // namespace

class WiredUsageTest : public ::testing::Test {
  protected:
    WiredUsageTest() { clearCanUsage(); }
    ~WiredUsageTest() override {
        // The path goes first, so that no later load finds a file from the folder, which is
        // removed after this body has run.
        gDatabasePath.clear();
        clearCanUsage();
    }

    // A project file with the wired link-unit and wall-plate tables and the given rows.
    QString makeProject(const QString& name, const QList<Row>& links, const QList<Row>& plates,
                        bool withTables = true) {
        const QString path = folder.filePath(name);
        {
            // The inner block closes the new, empty file before the connection opens it.
            QFile file(path);
            file.open(QIODevice::WriteOnly);
        }
        DatabaseConnection connection(path);
        QSqlQuery query(connection.database());
        if (withTables) {
            EXPECT_TRUE(query.exec(QStringLiteral(
                "CREATE TABLE canLink (UniqudId TEXT(16), RoomNumber TEXT(16), RoomName TEXT(32), "
                "Description TEXT(255), DeviceNumber TEXT(16), Mapping MEMO)")));
            EXPECT_TRUE(query.exec(QStringLiteral(
                "CREATE TABLE canPlate (UniqudId TEXT(16), RoomNumber TEXT(16), RoomName TEXT(32), "
                "MapData MEMO, DeviceNumber TEXT(16), Options TEXT(32))")));
        }
        // Without tables both row lists must be empty, as the inserts would fail.
        for (const auto& [table, rows] :
             {std::pair{QStringLiteral("canLink"), links}, std::pair{QStringLiteral("canPlate"), plates}}) {
            for (const Row& row : rows) {
                // The table name is put into the text because placeholders can stand only for
                // values. The column is spelled UniqudId here just as in the tables above.
                query.prepare(
                    QStringLiteral("INSERT INTO %1 (UniqudId, RoomNumber, DeviceNumber) VALUES (?, ?, ?)")
                        .arg(table));
                query.addBindValue(row.uid);
                query.addBindValue(row.room);
                query.addBindValue(row.device);
                EXPECT_TRUE(query.exec());
            }
        }
        return path;
    }

    QTemporaryDir folder;
};

// UID and address are judged separately: the row with UID -3 has neither, " 6" with a null UID
// still marks room 6, and "2048" marks its UID although room 1024 is too high. 12.5 becomes 12 and
// 13.5 becomes 14. Room 0 and device 0 mark no address, nor does device 256. 1e400 is too large
// for a double, and its row adds nothing to the sets.
TEST_F(WiredUsageTest, MarksTheUidsAndAddressesOfLinkUnitsAndWallPlates) {
    gDatabasePath = makeProject(QStringLiteral("project.kvd"),
                                {
                                    {" 1234", "5", "7"},
                                    {"2048", "1024", "1"},  // last UID; room out of range
                                    {"12.5", "0", "3"},     // halves go to the even number
                                    {"13.5", "1023", "255"},
                                    {"-3", "4", "0"},         // negative UID, device 0
                                    {"abc", kNull, "2"},      // no number reads as 0; no room
                                    {"99999", "70000", "5"},  // UID out of range; room beyond 16 bits
                                    {kNull, " 6", "1"},
                                    {"7", "3", "256"},
                                },
                                {
                                    {"3000", "4", "1"},  // a plate above 2047 marks 1999
                                    {"2047", "1", "1"},
                                    {"-1", "2", "2"},
                                    {"1e400", "1e400", "1"},
                                });
    loadCanUsage();
    EXPECT_EQ(markedUids(), (std::set<int>{0, 7, 12, 14, 1234, 1999, 2047, 2048}));
    EXPECT_EQ(markedPairs(),
              (std::set<std::pair<int, int>>{{5, 7}, {1023, 255}, {6, 1}, {4, 1}, {1, 1}, {2, 2}}));
}

TEST_F(WiredUsageTest, EmptyOrMissingTablesMarkNothing) {
    gDatabasePath = makeProject(QStringLiteral("empty.kvd"), {}, {});
    loadCanUsage();
    EXPECT_TRUE(markedUids().empty());
    // This file exists but holds no tables, unlike the one before, whose tables have no rows.
    gDatabasePath = makeProject(QStringLiteral("bare.kvd"), {}, {}, false);
    loadCanUsage();
    EXPECT_TRUE(markedUids().empty());
    gDatabasePath = folder.filePath(QStringLiteral("missing.kvd"));
    loadCanUsage();
    EXPECT_TRUE(markedUids().empty());
    // Looking for usage must not create the project file as a side effect.
    EXPECT_FALSE(QFile::exists(gDatabasePath));
}

TEST_F(WiredUsageTest, OpeningAnotherProjectReplacesTheFlags) {
    gDatabasePath = makeProject(QStringLiteral("first.kvd"), {{"10", "1", "1"}}, {{"11", "2", "2"}});
    loadCanUsage();
    // No row stands behind this flag, so it vanishes only if the load clears all flags before
    // marking, not just those of the first file.
    gUidInUse[500] = true;  // marked by a commissioning window meanwhile
    gDatabasePath = makeProject(QStringLiteral("second.kvd"), {{"20", "3", "3"}}, {});
    loadCanUsage();
    EXPECT_EQ(markedUids(), std::set<int>{20});
    EXPECT_EQ(markedPairs(), (std::set<std::pair<int, int>>{{3, 3}}));
}
