/*
 * Tests ensureDatabaseSchema(), which brings a project database up to the full set of tables,
 * columns and default rows. NewDatabase lets createFactoryTables() write its tables, runs the
 * check once and keeps the path in file; its tests then read that file, comparing a row as text
 * with its columns joined by "|". The other tests use DatabaseTest directly because they must
 * prepare a setting, a journal mode or a damaged file before the first check.
 */
#include "database/schema_check.h"
#include "common/settings.h"
#include "common/windows1252.h"
#include "database/factory_database.h"
#include "database_test_support.h"

#include <QFile>
#include <QFileInfo>

namespace kestal::test {
namespace {

// A file holding only the tables the check never creates, then checked once.
class NewDatabase : public DatabaseTest {
  protected:
    // A failed ASSERT here keeps GoogleTest from running the test body, so the tests can take a
    // completed check for granted.
    void SetUp() override {
        DatabaseTest::SetUp();
        file = path(QStringLiteral("lights.mdb"));
        ASSERT_TRUE(createFactoryTables(file));
        const SchemaCheckResult result = ensureDatabaseSchema(file);
        ASSERT_TRUE(result.completed) << result.errorText.toStdString();
    }
    QString file;
};

TEST_F(NewDatabase, HoldsAllTablesWithTheirColumns) {
    const QStringList tables = {QStringLiteral("MapData|10"),
                                QStringLiteral("Config|8"),
                                QStringLiteral("Profiles|2"),
                                QStringLiteral("voltFreePIR|5"),
                                QStringLiteral("holidayEnable|1"),
                                QStringLiteral("canDmx|9"),
                                QStringLiteral("ziCub|6"),
                                QStringLiteral("canPIR|10"),
                                QStringLiteral("canVFR|8"),
                                QStringLiteral("canPlate|6"),
                                QStringLiteral("canPlateMaps|4"),
                                QStringLiteral("canLink|6"),
                                QStringLiteral("Rooms|74"),
                                QStringLiteral("Groups|20"),
                                QStringLiteral("InfraRed|14"),
                                QStringLiteral("KVHH_Audio|11"),
                                QStringLiteral("KVHH_Audio_KeyMap|5"),
                                QStringLiteral("reception|71"),
                                QStringLiteral("Events|15"),
                                QStringLiteral("Macro|7"),
                                QStringLiteral("CustomString|3"),
                                QStringLiteral("TZ4Map|5"),
                                QStringLiteral("BridgeEvents|2"),
                                QStringLiteral("BridgeMaps|2"),
                                QStringLiteral("BridgeMacro|6")};
    QStringList actual;
    for (const QString& entry : tables) {
        const QString table = entry.section(QLatin1Char('|'), 0, 0);
        actual +=
            queryRows(file, QStringLiteral("SELECT '%1', count(*) FROM pragma_table_info('%1')").arg(table));
    }
    EXPECT_EQ(actual, tables);
    // The 25 entries above cover the file completely: a table added to the schema without an entry
    // there makes this count fail.
    EXPECT_EQ(queryRows(file, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")),
              QStringList{QStringLiteral("25")});
}

TEST_F(NewDatabase, ColumnsHaveTheirTypes) {
    // The types come back in the order in which the table declares its columns, not in the order
    // of the IN list. IN compares names with regard to capitals, so a column spelled differently
    // drops out of the result. A default is shown as its SQL text: '' is an empty string, NULL
    // means that none is declared. The last query would also find the indexes SQLite makes itself
    // for a UNIQUE constraint.
    expectRows(
        file,
        {{"SELECT type FROM pragma_table_info('MapData') WHERE name IN ('Index', 'Active', 'Comment')",
          {"INTEGER", "BOOLEAN", "VARCHAR(70)"}},
         {"SELECT type FROM pragma_table_info('holidayEnable')", {"LONGTEXT"}},
         {"SELECT type FROM pragma_table_info('canPlate') WHERE name = 'MapData'", {"LONGTEXT"}},
         {"SELECT name, type FROM pragma_table_info('Config') WHERE name IN ('TimeZone', 'SortType')",
          {"TimeZone|VARCHAR(16)", "SortType|VARCHAR(16)"}},
         {"SELECT name, type, dflt_value FROM pragma_table_info('Rooms') WHERE name LIKE 'Options%'",
          {"Options64|VARCHAR(255)|NULL", "Options|LONGTEXT|''"}},
         {"SELECT type FROM pragma_table_info('Rooms') WHERE name IN ('Channel15Faderates', 'scene16Name', "
          "'dimvals16', 'SortOrder', 'ChannelTypes')",
          {"VARCHAR(16)", "VARCHAR(50)", "VARCHAR(16)", "INTEGER", "VARCHAR(64)"}},
         {"SELECT type FROM pragma_table_info('CustomString') WHERE name = 'String'", {"VARCHAR(136)"}},
         {"SELECT type FROM pragma_table_info('BridgeMacro') WHERE name = 'macroData'", {"LONGTEXT"}},
         {"SELECT name FROM sqlite_master WHERE type = 'index'", {}}});
}

// Long fill values are checked by their length and by what is left when the fill character is
// removed: "256|" means 256 characters, all of them F. The lengths are exact, 1024 zeros in
// canPIR's MapData but 1023 in canLink's Mapping. typeof() tells a number from the same digits
// stored as text, and quote() makes an empty string or a blank at the end visible.
TEST_F(NewDatabase, HoldsTheDefaultRows) {
    // Numbered rows are checked by count, distinct count, minimum and maximum: 64, 64, 1 and 64
    // leave no gap and no duplicate among whole numbers. In Groups, 16 members of 255 must add up
    // to 4080; a single NULL member would make the sum NULL and drop the row from the count.
    // Labels have two blanks before the number whatever its length, as in "Macro  1" and "String
    // 100".
    expectRows(
        file,
        {{"SELECT * FROM MapData", {"1|255|1|0|NULL|NULL|NULL|NULL|1|NULL"}},
         {"SELECT typeof(Active), typeof(ReceiverRoom) FROM MapData", {"integer|integer"}},
         {"SELECT commport, config2, config3, config4, HouseId, Room, TimeZone, SortType FROM Config",
          {"1|0|0||1|4|NULL|NULL"}},
         {"SELECT * FROM voltFreePIR", {"4|15|5A00C00007FE|PIR| "}},
         {"SELECT length(roomEnable), replace(roomEnable, 'F', '') FROM holidayEnable", {"256|"}},
         {"SELECT * FROM canDmx", {"1|4|Default DMX|100|1|1|0|0|Default Device"}},
         {"SELECT UniqudId, RoomNumber, RoomName, length(MapData), replace(MapData, '0', ''), "
          "typeof(MapData), "
          "DeviceNumber, Options FROM ziCub UNION ALL SELECT UniqudId, RoomNumber, RoomName, "
          "length(MapData), "
          "replace(MapData, '0', ''), typeof(MapData), DeviceNumber, Options FROM canPIR UNION ALL SELECT "
          "UniqudId, "
          "RoomNumber, RoomName, length(MapData), replace(MapData, '0', ''), typeof(MapData), DeviceNumber, "
          "Options "
          "FROM canVFR UNION ALL SELECT UniqudId, RoomNumber, RoomName, length(MapData), replace(MapData, "
          "'0', ''), "
          "typeof(MapData), DeviceNumber, Options FROM canPlate",
          {"1|4|Default Room|1024||text|1|0", "1|4|Default Room|1024||text|100|0",
           "1|4|Default Room|1024||text|100|0", "1|4|Default Room|1024||text|1|0"}},
         {"SELECT InputEnable, typeof(InputEnable), InputInvert, autoOffTime, exitDelayTime FROM canPIR",
          {"1|text|0|NULL|NULL"}},
         {"SELECT InputEnable, typeof(InputEnable), InputInvert FROM canVFR", {"15934|text|0"}},
         {"SELECT RoomNumber, DeviceNumber, RoomName, Description, length(Mapping), replace(Mapping, '0', "
          "'') "
          "FROM canLink",
          {"1003|1|KIVLink 1|Enter Description|1023|"}},
         {"SELECT RoomName, RoomNumber, typeof(RoomNumber), PowerUp, quote(Options), Options64 FROM Rooms",
          {"Default Room|4|integer|5555555555555555|''|NULL"}},
         {"SELECT count(*), count(DISTINCT groupNumber), min(groupNumber), max(groupNumber) FROM Groups",
          {"16|16|1|16"}},
         {"SELECT groupNumber, groupFlags, groupMember1, groupMember16, quote(groupName), quote(Comment) "
          "FROM Groups "
          "WHERE groupNumber IN (1, 16)",
          {"1|128|255|255|''|''", "16|128|255|255|''|''"}},
         {"SELECT count(*) FROM Groups WHERE groupMember1 + groupMember2 + groupMember3 + groupMember4 + "
          "groupMember5 "
          "+ groupMember6 + groupMember7 + groupMember8 + groupMember9 + groupMember10 + groupMember11 + "
          "groupMember12 "
          "+ groupMember13 + groupMember14 + groupMember15 + groupMember16 = 16 * 255",
          {"16"}},
         {"SELECT * FROM InfraRed WHERE \"Index\" IN (1, 10)",
          {"0|1|5|0|1|2|3|4|32|33|1|NULL|NULL|Profile  1", "0|1|5|0|1|2|3|4|32|33|10|NULL|NULL|Profile  10"}},
         {"SELECT count(*) FROM InfraRed", {"10"}},
         {"SELECT * FROM KVHH_Audio WHERE rowid IN (1, 6)",
          {"Zone 1|NULL|Source 1|Source 2|Source 3|Source 4|Source 5|Source 6|Source 7|Source 8|Zone 1",
           "Zone 6|NULL|Source 1|Source 2|Source 3|Source 4|Source 5|Source 6|Source 7|Source 8|Zone 6"}},
         {"SELECT count(*) FROM KVHH_Audio", {"6"}},
         {"SELECT * FROM KVHH_Audio_KeyMap", {"1|1|1|New Button| "}},
         {"SELECT * FROM Events", {"0|4|0|0|NULL|100|0|0|0|0|127|NULL|NULL|NULL|Default"}},
         {"SELECT count(*), count(DISTINCT macroNum), min(macroNum), max(macroNum) FROM Macro",
          {"64|64|1|64"}},
         {"SELECT macroNum, length(macroData1), replace(macroData1, '0', ''), length(macroData2), "
          "replace(macroData2, '0', ''), macroOpts, spare1, spare2, Comment FROM Macro WHERE macroNum IN (1, "
          "7, 64)",
          {"1|128||128||0|0|0|Macro  1", "7|128||128||0|0|0|Macro  7", "64|128||128||0|0|0|Macro  64"}},
         {"SELECT count(*), count(DISTINCT StringNum), min(StringNum), max(StringNum) FROM CustomString",
          {"128|128|1|128"}},
         {"SELECT StringNum, length(String), replace(String, '0', ''), Comment FROM CustomString WHERE "
          "StringNum = 100",
          {"100|128||String  100"}},
         {"SELECT count(*), count(DISTINCT MapNum), min(MapNum), max(MapNum) FROM TZ4Map", {"128|128|1|128"}},
         {"SELECT MapNum, MapData, spare1, spare2, Comment FROM TZ4Map WHERE MapNum = 128",
          {"128|0000000000000000|0|0|Map  128"}},
         {"SELECT length(EventData), replace(EventData, '0', ''), quote(Comment) FROM BridgeEvents",
          {"2048||'Event Data '"}},
         {"SELECT length(MapData), replace(MapData, '0', ''), quote(Comment) FROM BridgeMaps",
          {"2560||'Map Data '"}},
         {"SELECT count(*), count(DISTINCT macroNum), min(macroNum), max(macroNum) FROM BridgeMacro",
          {"60|60|1|60"}},
         {"SELECT macroNum, length(macroData), replace(macroData, '0', ''), macroOpts, spare1, spare2, "
          "Comment "
          "FROM BridgeMacro WHERE macroNum = 60",
          {"60|768||0|0|0|Macro  60"}}});
}

// The font switches hold the text FALSE, while Enable holds the integer 0, so code that reads this
// row meets both forms. Several positions and sizes, such as BX1 and FormWidth, stay NULL in a new
// row and must not be taken for numbers.
TEST_F(NewDatabase, ReceptionRowHoldsTheNewAndTheLayoutValues) {
    expectRows(
        file,
        {{"SELECT Enable, PassEn, password, Type, spare1, spare2, comment, BtnControl, sc1txt, sc2txt, "
          "sc3txt, "
          "sc4txt, Offtxt, Uptxt, Downtxt, CustomIcon, Contact, backColour, IconWidth, IconHeight FROM "
          "reception",
          {"0|0|HAZELNUT|0|NULL|NULL|Default|63|SC1|SC2|SC3|SC4|Off|Up|Down|CustomIcon.gif|"
           "Kivo Controls Limited +44 1632 960000|&H8000000F&|1212|732"}},
         {"SELECT typeof(Enable), BX1, BYD, FormTitle, RoomTitle, Unlockitle, ContactTitle, AboutTitle, "
          "BackgroundImage, FormWidth, LogoY, GridX, ChannelOptions FROM reception",
          {"integer|NULL|NULL|Reception Desk|Room|Unlock|About|About|NULL|NULL|NULL|NULL|NULL"}},
         {"SELECT AllChannelText, ChannelX, ChannelY, ChannelWidth, ChannelHeight, FontName, FontSize, "
          "FontBold, "
          "FontItalic, FontUnderline, FontStrikeThro, FontColour FROM reception",
          {"All Channels|2940|4080|2772|1392|MS Sans Serif|8|FALSE|FALSE|FALSE|FALSE|FALSE"}},
         {"SELECT S1SeparateTxtX, S1SeparateTxtY, S2SeparateTxtX, S2SeparateTxtY, S3SeparateTxtX, "
          "S3SeparateTxtY, S4SeparateTxtX, S4SeparateTxtY, GridWidth, GridHeight, SliMastX, SliMastY "
          "FROM reception",
          {"7095|105|7095|360|7095|600|7095|840|5412|3723|9060|120"}}});
}

// The profile stores 64 levels from 0 to 100 as characters, each being the level plus 32 in
// Windows-1252. Step i of the line is i * 100 / 63, rounded: step 1 gives 1.59 and so 2, step 4
// gives 6.35 and so 6, step 63 gives 100.
TEST_F(NewDatabase, LinearProfileIsTheStraightCurve) {
    ASSERT_EQ(queryRows(file, QStringLiteral("SELECT \"Profile Name\" FROM Profiles")),
              QStringList{QStringLiteral("Linear (Read Only)")});
    const QString curve = queryRows(file, QStringLiteral("SELECT data FROM Profiles")).value(0);
    ASSERT_EQ(curve.size(), 64);
    // The last levels 97, 98 and 100 become the codes 129, 130 and 132, which lie outside ASCII.
    // In Unicode they are U+0081, U+201A and U+201E, so a wrong text encoding shows up here.
    EXPECT_EQ(curve.right(3), QStringLiteral(u"\u0081\u201A\u201E"));
    QList<int> levels;
    // The text goes back to single bytes, since U+201E minus 32 is no level. The cast to uchar
    // matters where char is signed: code 132 would otherwise count as -124.
    for (char code : toWindows1252(curve))
        levels.append(static_cast<uchar>(code) - 32);
    EXPECT_EQ(levels.mid(0, 10), (QList<int>{0, 2, 3, 5, 6, 8, 10, 11, 13, 14}));
    EXPECT_EQ(levels.mid(58), (QList<int>{92, 94, 95, 97, 98, 100}));
}

TEST_F(NewDatabase, LinkUnitGetsARandomIdentifierWithItsBlank) {
    const QString id = queryRows(file, QStringLiteral("SELECT UniqudId FROM canLink")).value(0);
    ASSERT_TRUE(id.startsWith(QLatin1Char(' '))) << id.toStdString();
    bool isNumber = false;
    const int value = id.mid(1).toInt(&isNumber);
    // toInt() returns 0 on failure, which would pass the range check below, so success is tested
    // on its own.
    EXPECT_TRUE(isNumber);
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 2046);
}

TEST_F(NewDatabase, SecondRunWritesNothing) {
    // SetUp() has already run the check once, so the run below is the second. The dump shows which
    // content differs; the bytes also reveal a rewrite that leaves the content equal, such as a
    // changed counter in the file header.
    const QString dumpBefore = sqliteDump(file);
    const QByteArray bytesBefore = fileBytes(file);
    ASSERT_TRUE(ensureDatabaseSchema(file).completed);
    EXPECT_EQ(sqliteDump(file), dumpBefore);
    EXPECT_EQ(fileBytes(file), bytesBefore);
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(NewDatabase, KeepsOneSelfContainedFile) {
    // SQLite records WAL mode in the file, so a new connection would report it here. In mode
    // "delete" no committed data waits in a second file, so copying this one file between
    // transactions copies the whole project.
    EXPECT_EQ(queryRows(file, QStringLiteral("PRAGMA journal_mode")), QStringList{QStringLiteral("delete")});
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
}

TEST_F(DatabaseTest, ReceptionPasswordOfANewRowComesFromTheSetting) {
    // Must come before the check, which writes the reception row; NewDatabase would already have
    // written it in SetUp().
    setSetting(QStringLiteral("Reception/DefaultPassword"), QStringLiteral("ROSEHIP"));
    const QString file = path(QStringLiteral("lights.mdb"));
    ASSERT_TRUE(createFactoryTables(file));
    ASSERT_TRUE(ensureDatabaseSchema(file).completed);
    EXPECT_EQ(queryRows(file, QStringLiteral("SELECT password FROM reception")),
              QStringList{QStringLiteral("ROSEHIP")});
}

TEST_F(DatabaseTest, WriteAheadLogFileBecomesOneFileAgain) {
    const QString file = path(QStringLiteral("lights.mdb"));
    ASSERT_TRUE(createFactoryTables(file));
    // WAL mode stays with the file after the connection closes, so the check meets it when it
    // opens the file.
    runSqliteScript(file, QStringLiteral("PRAGMA journal_mode = WAL;"));
    ASSERT_TRUE(ensureDatabaseSchema(file).completed);
    EXPECT_EQ(queryRows(file, QStringLiteral("PRAGMA journal_mode")), QStringList{QStringLiteral("delete")});
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
}

// The project file's own seed with two bytes of the Groups table's page changed, as a disk or a crash
// changes them: the engine still reads the file, but the check would add Groups rows it cannot find, and
// add them again on every run, damaging the file further each time.
TEST_F(DatabaseTest, ADamagedFileIsRefusedAndLeftByteForByte) {
    const QString file = path(QStringLiteral("damaged.kvd"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTAL_DATABASE_FIXTURES "/damaged_groups_page.kvd"), file));
    // The copy takes over the permissions of its source. With a read-only source the check could
    // not write anyway, and the unchanged bytes would prove nothing.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray before = fileBytes(file);
    // The second run shows that the refusal is repeatable: the first must not leave anything
    // behind that lets the damage pass. SCOPED_TRACE adds the run number to a failure message.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const SchemaCheckResult result = ensureDatabaseSchema(file);
        EXPECT_FALSE(result.completed);
        // The text after the first colon is the wording of SQLite's integrity check, so another
        // SQLite release may need another text here.
        EXPECT_EQ(result.errorText,
                  QStringLiteral("database disk image is malformed: On tree page 25 cell 1: "
                                 "Offset 272 out of range 397..508"));
        EXPECT_EQ(fileBytes(file), before);
    }
    EXPECT_TRUE(messages.shown().isEmpty());
}

}  // namespace
}  // namespace kestal::test
