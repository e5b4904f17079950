/*
 * Runs ensureDatabaseSchema on SQLite projects that are old, damaged, unwritable or refusing, and
 * checks what it adds, converts, leaves alone or reports. A test usually prepares a file from a
 * fixture script, the factory tables or a copy of the factory database, alters it with SQL, runs
 * the check, then reads the outcome back through expectRows, sqliteDump or fileBytes. Two kinds of
 * trouble are kept apart: steps whose failure is passed over with completed still true, and
 * failures that end the check with an errorText and an unchanged file. Several tests run the check
 * twice and compare dumps, because the second run must find nothing left to do.
 */
#include "common/project_database.h"
#include "database/factory_database.h"
#include "database/schema_check.h"
#include "database_test_support.h"
#include "support/progress_watch.h"

#include <QFile>
#include <QFileInfo>

namespace kestal::test {
namespace {

// Both ends are included, and from greater than to gives an empty list. QString::arg fills every
// occurrence of the marker, so "%1|Profile  %1|0" with 6 becomes "6|Profile  6|0".
QStringList numberedRows(int from, int to, const QString& pattern) {
    QStringList rows;
    for (int n = from; n <= to; ++n)
        rows.append(pattern.arg(n));
    return rows;
}

// Upgrades a fresh copy of the older_release.sql fixture before each test, so the bodies only look
// at the result of one finished check.
class OlderRelease : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        file = path(QStringLiteral("older.kvd"));
        loadFixture(file, QStringLiteral("older_release.sql"));
        const SchemaCheckResult result = ensureDatabaseSchema(file);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no expectation is tried
        // on a half-upgraded file.
        ASSERT_TRUE(result.completed) << result.errorText.toStdString();
    }
    QString file;
};

TEST_F(OlderRelease, GainsTheMissingTablesAndColumnsAndKeepsItsRows) {
    // Expected rows are written as columns joined by '|', with an SQL NULL as the word NULL.
    // Leading spaces count, as in the ' 17' of canPlate. The Comment query uses quote() on
    // EventData because '' and NULL must be told apart. The last query returns nothing: the
    // upgrade gives this file no index, not even the automatic one of a unique constraint.
    expectRows(file,
               {{"SELECT count(*) FROM sqlite_master WHERE type = 'table'", {"25"}},
                {"SELECT * FROM Config", {"3|1|1|127.0.0.1|12|7|NULL|NULL"}},
                {"SELECT * FROM voltFreePIR", {"9|3|010203040506|VFR|NULL"}},
                {"SELECT * FROM canPlate", {" 17|4|00FF| 2|NULL|NULL"}},
                {"SELECT type FROM pragma_table_info('canPlate') WHERE name = 'MapData'", {"VARCHAR(255)"}},
                {"SELECT * FROM canPIR", {"33|8|Porch|0A0B|101|0|3|1|NULL|NULL"}},
                {"SELECT * FROM Events", {"1|12|3|1|2|50|0|0|18|30|31|NULL|NULL|NULL|NULL"}},
                {"SELECT count(*) FROM TZ4Map", {"130"}},
                {"SELECT quote(EventData), Comment FROM BridgeEvents", {"''|Empty"}},
                {"SELECT name FROM sqlite_master WHERE type = 'index'", {}}});
}

TEST_F(OlderRelease, FirstColumnOfACreatedTableIsNotAddedAgain) {
    // The column list has RoomNumber once and in first place, and the table holds exactly one
    // default row, so creating the table and then completing its columns do not get in each
    // other's way.
    expectRows(file, {{"SELECT group_concat(name, ',') FROM pragma_table_info('canDmx')",
                       {"RoomNumber,Name,DeviceNumber,channelOffset,DMXStart,Options,SceneLimit,Comment"}},
                      {"SELECT * FROM canDmx", {"4|Default DMX|100|1|1|0|0|Default Device"}}});
}

TEST_F(OlderRelease, ProfileNamedInOtherCapitalsGetsTheLinearRowBesideIt) {
    // Built-in profile names are matched with their capitals. The user's row keeps its 3
    // characters of data and its lower rowid, and the built-in row with 64 is added after it
    // instead of replacing it.
    expectRows(file, {{"SELECT \"Profile Name\", length(data) FROM Profiles ORDER BY rowid",
                       {"linear (read only)|3", "Linear (Read Only)|64"}}});
}

TEST_F(OlderRelease, RoomCommentsBecomeLongTextAndTheOldColumnIsKept) {
    // The old VARCHAR(255) column now goes by Options64 and stands before a new LONGTEXT Options
    // with the default ''. Values are in both columns: room 4 has 'by the window' twice, and room
    // 6 keeps the leading space of ' 12'. Room 5 had NULL and keeps NULL in both, so the new
    // default must not be applied to rows that were already there.
    expectRows(file,
               {{"SELECT RoomNumber, RoomName, quote(Options), quote(Options64), PowerUp, dimvals1, "
                 "Channel1Description FROM Rooms ORDER BY rowid",
                 {"4|Lounge|'by the window'|'by the window'|A555555555555555| DDDDDDDDDDDDDD|Lamp",
                  "5|Hall|NULL|NULL|5555555555555555|NULL|NULL",
                  "6|Kitchen|' 12'|' 12'|9999999999999999|NULL|Spots"}},
                {"SELECT name, type, dflt_value FROM pragma_table_info('Rooms') WHERE name LIKE 'Options%'",
                 {"Options64|VARCHAR(255)|NULL", "Options|LONGTEXT|''"}},
                {"SELECT count(*) FROM pragma_table_info('Rooms')", {"53"}}});
    // A row added after the upgrade without naming Options gets '', which proves that the default
    // is part of the table's definition and not only a value filled in once.
    runSqliteScript(file, QStringLiteral("INSERT INTO Rooms (RoomNumber) VALUES (9);"));
    expectRows(file, {{"SELECT quote(Options) FROM Rooms WHERE RoomNumber = 9", {"''"}}});
}

TEST_F(OlderRelease, NumberedTablesGetTheirMissingNumbers) {
    // Groups 1 to 5 keep flags 0 or 1 and their NULL fields, whereas the added 6 to 16 carry flags
    // 128, empty texts and 255. A change to the values for new rows must therefore not reach
    // existing ones.
    QStringList groups{"1|0|'Ground'|NULL|NULL", "2|0|'First'|NULL|NULL", "3|0|NULL|NULL|NULL",
                       "4|0|NULL|NULL|NULL", "5|1|'Garden'|NULL|NULL"};
    groups += numberedRows(6, 16, QStringLiteral("%1|128|''|255|''"));
    // Number 4 is a gap between rows that were already there, so missing numbers are looked for
    // one by one and not just counted on from the highest.
    QStringList infraRed{"1|Mine 1|2", "2|Mine 2|2", "3|Mine 3|2", "4|Profile  4|0", "5|Mine 5|2"};
    infraRed += numberedRows(6, 10, QStringLiteral("%1|Profile  %1|0"));
    // Audio zones 1 and 2 keep their NULL Source8Name while the added zones 3 to 6 get 'Source 8'.
    // For Macro, numbers 11 to 64 make 64 - 10 = 54 rows, and the sum counts those whose
    // macroData2 is 128 characters long, so all four figures must agree: 54|11|64|54.
    expectRows(
        file, {{"SELECT groupNumber, groupFlags, quote(groupName), groupMember16, quote(Comment) FROM Groups "
                "ORDER BY rowid",
                groups},
               {"SELECT \"Index\", Comment, Mode FROM InfraRed ORDER BY \"Index\"", infraRed},
               {"SELECT ZoneName, ZoneStatus, Source8Name FROM KVHH_Audio ORDER BY rowid",
                {"Lounge|1|NULL", "Kitchen|0|NULL", "Zone 3|NULL|Source 8", "Zone 4|NULL|Source 8",
                 "Zone 5|NULL|Source 8", "Zone 6|NULL|Source 8"}},
               {"SELECT macroNum, macroData1, Comment FROM Macro WHERE macroNum IN (1, 10)",
                {"1|AB|Mine 1", "10|AB|Mine 10"}},
               {"SELECT count(*), min(macroNum), max(macroNum), sum(length(macroData2) = 128) FROM Macro "
                "WHERE macroNum > 10",
                {"54|11|64|54"}}});
}

TEST_F(OlderRelease, MapTemplatesAreTidiedAndCompleted) {
    // No QPM070 template joins 'my qpm070 copy', yet 'Standard 3 button' does not stand for
    // 'Standard 3 Button', which is added with its own capitals. The second query finds only five
    // rows up to rowid 7, the same five that open the first list, so the user's descriptions and
    // map data are intact and the added templates all lie above them.
    expectRows(
        file, {{"SELECT ifnull(mapName, 'NULL'), MapType FROM canPlateMaps ORDER BY rowid",
                {"my qpm070 copy|WALLPLATE", "Standard 3 button|ZICUB", "Standard 7 Button Extra|WALLPLATE",
                 "NULL|WALLPLATE", "Hall sensor|PIR", "QPM020 - Standard 2 Button|WALLPLATE",
                 "QPM030 - Standard 3 Button|WALLPLATE", "QPM060 - Standard 6 Button|WALLPLATE",
                 "QPM071 - 7 Button Audio Plate|WALLPLATE", "QPM100 - Standard 10 Button|WALLPLATE",
                 "QPM101 - Custom 10 Button|WALLPLATE", "Standard 3 Button|ZICUB", "Reverse 3 Button|ZICUB"}},
               {"SELECT mapDescription, MapData FROM canPlateMaps WHERE rowid <= 7 ORDER BY rowid",
                {"mine|11", "other case|33", "kept|44", "no name|55", "pir|66"}}});
}

TEST_F(OlderRelease, ReceptionFillsOnlyTheEmptyLayoutFieldsOfItsFirstRow) {
    // The second row stays NULL in every layout field, so filling is bound to the first row and
    // not to any row with gaps. Even there FormTitle and sc1txt remain NULL: only some of the
    // fields have a value to be given. The quote() calls keep the '' of ChannelX distinct from
    // NULL.
    expectRows(
        file,
        {{"SELECT password, comment, quote(AllChannelText), quote(ChannelX), GridWidth, SliMastX, FontName, "
          "FontSize, FontBold, S4SeparateTxtY, quote(FormTitle), quote(sc1txt) FROM reception ORDER BY rowid",
          {"secret|Front desk|'All Channels'|''|6000|9060|MS Sans Serif|8|FALSE|840|NULL|NULL",
           "other|Second|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL"}}});
}

TEST_F(OlderRelease, SecondRunWritesNothing) {
    // SetUp has already made the first run. The dump compares content, and the bytes catch more:
    // SQLite changes a counter in the file header when it commits a write, so rewriting identical
    // rows would still show.
    const QString dumpBefore = sqliteDump(file);
    const QByteArray bytesBefore = fileBytes(file);
    ASSERT_TRUE(ensureDatabaseSchema(file).completed);
    EXPECT_EQ(sqliteDump(file), dumpBefore);
    EXPECT_EQ(fileBytes(file), bytesBefore);
}

TEST_F(DatabaseTest, GroupsKeepTheirPrimaryKeyIndex) {
    const QString file = path(QStringLiteral("groups.kvd"));
    loadFixture(file, QStringLiteral("groups_primary_key.sql"));
    ASSERT_TRUE(ensureDatabaseSchema(file).completed);
    // The fixture's own index survives under its name and remains the only one. Equal counts of 16
    // rows and 16 distinct numbers show that the groups were completed without a duplicate.
    expectRows(file,
               {{"SELECT name, tbl_name FROM sqlite_master WHERE type = 'index'", {"PrimaryKey|Groups"}},
                {"SELECT count(*), count(DISTINCT groupNumber) FROM Groups", {"16|16"}}});
}

TEST_F(DatabaseTest, ExistingOptions64IsNeverOverwritten) {
    const QString file = path(QStringLiteral("rooms.kvd"));
    // Here Options64 already exists, so the move made for an older Rooms table must not happen.
    // The values 'new' and 'old' differ on purpose: a copy in either direction would make them
    // equal. Options also keeps VARCHAR(255) instead of becoming LONGTEXT.
    runSqliteScript(file,
                    QStringLiteral("CREATE TABLE Rooms (RoomNumber INTEGER, Options VARCHAR(255), "
                                   "Options64 VARCHAR(255)); INSERT INTO Rooms VALUES (4, 'new', 'old');"));
    ASSERT_TRUE(ensureDatabaseSchema(file).completed);
    expectRows(file, {{"SELECT Options, Options64 FROM Rooms", {"new|old"}},
                      {"SELECT type FROM pragma_table_info('Rooms') WHERE name LIKE 'Options%'",
                       {"VARCHAR(255)", "VARCHAR(255)"}}});
}

TEST_F(DatabaseTest, TablesAndColumnsInOtherCapitalsAreTheSame) {
    // The same room table twice, once in other capitals: the check gives both the same columns.
    const QString same = path(QStringLiteral("same.kvd"));
    const QString other = path(QStringLiteral("capitals.kvd"));
    runSqliteScript(same, QStringLiteral("CREATE TABLE Rooms (RoomNumber INTEGER, RoomName VARCHAR(50)); "
                                         "INSERT INTO Rooms VALUES (4, 'Hall');"));
    runSqliteScript(other, QStringLiteral("CREATE TABLE ROOMS (roomnumber INTEGER, ROOMNAME VARCHAR(50)); "
                                          "INSERT INTO ROOMS VALUES (4, 'Hall');"));
    ASSERT_TRUE(ensureDatabaseSchema(same).completed);
    ASSERT_TRUE(ensureDatabaseSchema(other).completed);
    // Names are lowered because the two files spell them differently, while ORDER BY cid still
    // compares the order of the columns.
    const QString columns = QStringLiteral("SELECT lower(name) FROM pragma_table_info('Rooms') ORDER BY cid");
    // Both tables start with two columns. Without this line the comparison below would also pass
    // if neither table had been completed.
    EXPECT_GT(queryRows(same, columns).size(), 2);
    EXPECT_EQ(queryRows(other, columns), queryRows(same, columns));
    // LIKE ignores capitals, so this would list the table under any spelling; the answer has to be
    // the one the user gave it.
    expectRows(other,
               {{"SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'rooms'", {"ROOMS"}},
                {"SELECT roomnumber, ROOMNAME FROM Rooms", {"4|Hall"}}});
}

TEST_F(DatabaseTest, FailingStepIsUndoneAloneAndTheCheckGoesOn) {
    const QString file = path(QStringLiteral("refusing.kvd"));
    // The trigger refuses group 10 only, so the other groups could be inserted on their own; that
    // makes it visible whether a failed step leaves part of its rows behind.
    runSqliteScript(file,
                    QStringLiteral("CREATE TABLE Groups (groupNumber INTEGER, groupFlags INTEGER);"
                                   "CREATE TRIGGER refuse_group_10 BEFORE INSERT ON Groups "
                                   "WHEN NEW.groupNumber = 10 BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const SchemaCheckResult result = ensureDatabaseSchema(file);
    EXPECT_TRUE(result.completed) << result.errorText.toStdString();
    // No group at all remains, not even those the trigger accepts, but the table has grown from 2
    // to 20 columns and Macro has its 64 rows. So the unit that is undone is the filling of one
    // table, and neither the work before it nor the work on other tables is lost.
    expectRows(file, {{"SELECT count(*) FROM Groups", {"0"}},
                      {"SELECT count(*) FROM pragma_table_info('Groups')", {"20"}},
                      {"SELECT count(*) FROM Macro", {"64"}}});
}

// A damaged profile table without its name column cannot show that its built-in row is there: it is
// left alone rather than given another row at every check.
TEST_F(DatabaseTest, ProfilesWithoutTheirNameColumnAreLeftAlone) {
    const QString file = path(QStringLiteral("damaged.kvd"));
    ASSERT_TRUE(createFactoryTables(file));
    // RENAME COLUMN keeps the table and its column count, so an insert by position would still
    // succeed; only the name by which the check could recognise its row is gone.
    runSqliteScript(file,
                    QStringLiteral("ALTER TABLE Profiles RENAME COLUMN \"Profile Name\" TO \"Confige Name\";"
                                   "INSERT INTO Profiles VALUES ('Soft', 'abc');"));
    ASSERT_TRUE(ensureDatabaseSchema(file).completed);
    // The first check may rightly write, since it still adds what else is absent, so the dump to
    // compare with is taken after it and not before.
    const QString dumpAfterFirst = sqliteDump(file);
    ASSERT_TRUE(ensureDatabaseSchema(file).completed);
    EXPECT_EQ(sqliteDump(file), dumpAfterFirst);
    // Profiles holds the user's row alone, while voltFreePIR has been given its one row: leaving a
    // damaged table alone does not stop the rest of the check.
    expectRows(file, {{"SELECT * FROM Profiles", {"Soft|abc"}}, {"SELECT count(*) FROM voltFreePIR", {"1"}}});
}

struct DamagedTableCase {
    // Also becomes the last part of the test's name, so it must be unique within its suite and
    // made of letters and digits.
    const char* name;
    const char* damage;  // script run on the factory tables
    ExpectedRows rows;   // after two checks
};

// GoogleTest finds this function through the parameter's namespace and uses it in its messages;
// without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const DamagedTableCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedTable : public DatabaseTest, public ::testing::WithParamInterface<DamagedTableCase> {};

// A table whose rows the check cannot recognise must not gain its default rows again at every check:
// the project would grow each time it is opened.
TEST_P(DamagedTable, SecondCheckWritesNothing) {
    const QString file = path(QStringLiteral("damaged.kvd"));
    ASSERT_TRUE(createFactoryTables(file));
    runSqliteScript(file, QString::fromUtf8(GetParam().damage));
    ASSERT_TRUE(ensureDatabaseSchema(file).completed);
    const QString dumpAfterFirst = sqliteDump(file);
    ASSERT_TRUE(ensureDatabaseSchema(file).completed);
    EXPECT_EQ(sqliteDump(file), dumpAfterFirst);
    expectRows(file, {GetParam().rows});
}

// RealGroupNumbers starts with 2.0 and 2.5. The 2.0 counts as group 2, the 2.5 as no group, so the
// 15 others of 1 to 16 are added: 2 + 15 = 17 rows, of which one equals 2. All 17 are reals
// because the REAL column converts the whole numbers put into it. In MapTemplatesWithoutNames the
// user's row does change once, its NULL MapType becoming WALLPLATE; a second check must leave it
// so.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedTable,
    ::testing::Values(
        // Numbers kept as reals (1.0) are the same whole numbers.
        DamagedTableCase{
            "RealGroupNumbers",
            "CREATE TABLE Groups (groupNumber REAL, groupFlags INTEGER);"
            "INSERT INTO Groups VALUES (2.0, 7), (2.5, 7);",
            {"SELECT count(*), sum(groupNumber = 2), sum(typeof(groupNumber) = 'real') FROM Groups",
             {"17|1|17"}}},
        // Without the name column no row can stand for a built-in template: none is added.
        DamagedTableCase{"MapTemplatesWithoutNames",
                         "CREATE TABLE canPlateMaps (mapDescription VARCHAR(255), MapData LONGTEXT, "
                         "MapType VARCHAR(16));"
                         "INSERT INTO canPlateMaps VALUES ('mine', '11', NULL);",
                         {"SELECT * FROM canPlateMaps", {"mine|11|WALLPLATE"}}}),
    [](const ::testing::TestParamInfo<DamagedTableCase>& info) { return std::string(info.param.name); });

TEST_F(DatabaseTest, RefusedInputModuleRowEndsTheCheckAndWritesNothing) {
    const QString file = path(QStringLiteral("refusing.kvd"));
    // The file starts with this table alone. Its column exists but its first row can never be
    // inserted, whereas a refused row in Groups is passed over.
    runSqliteScript(file, QStringLiteral("CREATE TABLE voltFreePIR (RoomNumber VARCHAR(16));"
                                         "CREATE TRIGGER refuse_inputs BEFORE INSERT ON voltFreePIR "
                                         "BEGIN SELECT RAISE(ABORT, 'input module refused'); END;"));
    const QString dumpBefore = sqliteDump(file);
    const SchemaCheckResult result = ensureDatabaseSchema(file);
    EXPECT_FALSE(result.completed);
    // The text of the trigger comes through unaltered, so the user is told what the database
    // itself gave as the reason.
    EXPECT_EQ(result.errorText, "input module refused");
    // The tables this file lacks are not left behind either: the failure undoes the whole check,
    // not just the refused step.
    EXPECT_EQ(sqliteDump(file), dumpBefore);
    // The failure comes back in the result alone; showing it is left to the caller.
    EXPECT_TRUE(messages.shown().isEmpty());
}

struct UnwritableCase {
    const char* name;
    const char* inputModules;  // script run on the factory tables before the file is made unwritable
    const char* error;         // the check's error; empty when it completes
};

void PrintTo(const UnwritableCase& c, std::ostream* os) {
    *os << c.name;
}

class UnwritableFile : public DatabaseTest, public ::testing::WithParamInterface<UnwritableCase> {};

// The input-module table must exist and hold its row: a file that can neither create nor fill it ends
// the check. Every other failure of such a file is ignored.
TEST_P(UnwritableFile, AddsNothingAndEndsOnlyWithoutUsableInputModules) {
    const QString file = path(QStringLiteral("lights.mdb"));
    ASSERT_TRUE(createFactoryTables(file));
    runSqliteScript(file, QString::fromUtf8(GetParam().inputModules));
    // Made unwritable only now, as the factory tables and the case's script have to be written
    // first. The bytes are read after that, so they describe the file exactly as the check meets
    // it.
    makeUnwritable(file);
    const QByteArray before = fileBytes(file);
    const SchemaCheckResult result = ensureDatabaseSchema(file);
    // The one error field steers three expectations: a text means not completed and readOnly set,
    // an empty one means completed and readOnly clear.
    const bool refused = !QByteArray(GetParam().error).isEmpty();
    EXPECT_EQ(result.completed, !refused);
    EXPECT_EQ(result.readOnly, refused);
    // The path is put in for the %1 of kReadOnly. An empty error has no marker, so arg() returns
    // it empty and the completed case expects no text.
    EXPECT_EQ(result.errorText, QString::fromUtf8(GetParam().error).arg(file));
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_TRUE(messages.shown().isEmpty());
}

// In words naming the file, not as the engine's "attempt to write a readonly database".
constexpr char kReadOnly[] = "The project file '%1' is read-only: changes cannot be saved.";

// The first case has no input-module table and the second has one without a row; neither can be
// mended in a file that takes no writes. In the third a single row is enough, and the check
// completes although it could not add anything else.
INSTANTIATE_TEST_SUITE_P(
    Database, UnwritableFile,
    ::testing::Values(UnwritableCase{"FactoryTablesOnly", "", kReadOnly},
                      UnwritableCase{"EmptyInputModules",
                                     "CREATE TABLE voltFreePIR (RoomNumber VARCHAR(16));", kReadOnly},
                      UnwritableCase{"FilledInputModules",
                                     "CREATE TABLE voltFreePIR (RoomNumber VARCHAR(16));"
                                     "INSERT INTO voltFreePIR VALUES ('4');",
                                     ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatabaseTest, FilesThatCannotBeOpenedAreLeftAlone) {
    const QString missing = path(QStringLiteral("missing.mdb"));
    const SchemaCheckResult noFile = ensureDatabaseSchema(missing);
    EXPECT_FALSE(noFile.completed);
    EXPECT_FALSE(noFile.errorText.isEmpty());
    // SQLite creates a missing file when it is opened in the default way, so the check has to
    // avoid that: a mistyped path must not leave an empty project behind.
    EXPECT_FALSE(QFileInfo::exists(missing));

    const QString text = path(QStringLiteral("notes.kvd"));
    {
        // The inner block closes the file, and so flushes it, before its bytes are read. The line
        // has 34 bytes, so 200 of them make 6800, well past the 100-byte header by which SQLite
        // recognises a database.
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("Standard Jet DB? No, a text file.\n").repeated(200));
    }
    const QByteArray before = fileBytes(text);
    const SchemaCheckResult notDatabase = ensureDatabaseSchema(text);
    EXPECT_FALSE(notDatabase.completed);
    EXPECT_EQ(notDatabase.errorText, "file is not a database");
    EXPECT_EQ(fileBytes(text), before);
}

struct ConvertedColumnCase {
    const char* name;
    const char* older;  // script run on the factory tables
    ExpectedRows rows;  // after one check, and after a second one that writes nothing
};

void PrintTo(const ConvertedColumnCase& c, std::ostream* os) {
    *os << c.name;
}

// SQLite derives from a declared type how it stores text. MEMO matches none of its text patterns
// and counts as numeric, so '12' is kept as the number 12, while '00FF' is no number and stays
// text. LONGTEXT contains TEXT, so after the conversion 12 is the text '12'. Comparing through
// quote() shows the difference, since it puts quotes around text only.
class ConvertedColumn : public DatabaseTest, public ::testing::WithParamInterface<ConvertedColumnCase> {};

// A column an older release declared with a type the engine changes text by is given the program's
// type once, with its values and its indexes; the next check finds nothing left to do.
TEST_P(ConvertedColumn, IsConvertedOnceKeepingValuesAndIndexes) {
    const QString file = path(QStringLiteral("older.kvd"));
    ASSERT_TRUE(createFactoryTables(file));
    runSqliteScript(file, QString::fromUtf8(GetParam().older));
    const SchemaCheckResult first = ensureDatabaseSchema(file);
    ASSERT_TRUE(first.completed) << first.errorText.toStdString();
    const QString dumpAfterFirst = sqliteDump(file);
    ASSERT_TRUE(ensureDatabaseSchema(file).completed);
    EXPECT_EQ(sqliteDump(file), dumpAfterFirst);
    // The conversion can change stored values from numbers to text. An index that still held the
    // old ones would no longer match its table, which integrity_check reports; its single row 'ok'
    // rules that out.
    expectRows(file, {GetParam().rows, {"PRAGMA integrity_check", {"ok"}}});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertedColumn,
    ::testing::Values(
        ConvertedColumnCase{
            "IndexedMemoMaps",
            "CREATE TABLE canPlate (UniqudId VARCHAR(16), RoomNumber VARCHAR(16), MapData MEMO (1050));"
            "CREATE INDEX plate_maps ON canPlate (RoomNumber, MapData);"
            "INSERT INTO canPlate VALUES (' 17', '4', '00FF'), (' 18', '5', 'A0');",
            {"SELECT (SELECT type FROM pragma_table_info('canPlate') WHERE name = 'MapData') || ' ' || "
             "(SELECT group_concat(name) FROM pragma_index_xinfo('plate_maps') WHERE cid >= 0) || ' ' || "
             "group_concat(quote(MapData)) FROM canPlate",
             {"LONGTEXT RoomNumber,MapData '00FF','A0'"}}},
        // The table is made again from its own definition: the columns keep their order, sizes,
        // defaults, constraints, collations and comments, the rows their ids, and a computed column
        // and a trigger of the user's still work.
        ConvertedColumnCase{
            "MemoMapsInATableOfConstraints",
            "CREATE TABLE canPlate (UniqudId VARCHAR(16) NOT NULL DEFAULT ' 0' COLLATE NOCASE, MapData /* "
            "hex "
            "*/ MEMO (1050) UNIQUE, RoomNumber VARCHAR(16) CHECK (RoomNumber <> 'x'), mapLength AS "
            "(length(MapData)));"
            "INSERT INTO canPlate (rowid, UniqudId, MapData, RoomNumber) VALUES (7, ' 17', '00FF', '4'), "
            "(3, ' 18', '12', '5');"
            "CREATE TABLE moves (plate VARCHAR(16), map TEXT);"
            "CREATE TRIGGER logMoves AFTER UPDATE OF RoomNumber ON canPlate BEGIN INSERT INTO moves VALUES "
            "(NEW.UniqudId, NEW.MapData); END;"
            "UPDATE canPlate SET RoomNumber = '6' WHERE rowid = 3;",
            {"SELECT group_concat(c, '; ') FROM (SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || "
             "ifnull(dflt_value, '-') || ' ' || hidden AS c FROM pragma_table_xinfo('canPlate') WHERE cid < "
             "4) "
             "UNION ALL SELECT instr(sql, 'UniqudId VARCHAR(16) NOT NULL DEFAULT '' 0'' COLLATE NOCASE, "
             "MapData "
             "/* hex */ LONGTEXT UNIQUE, RoomNumber VARCHAR(16) CHECK (RoomNumber <> ''x''), mapLength AS "
             "(length(MapData))') > 0 FROM sqlite_master WHERE name = 'canPlate' UNION ALL SELECT "
             "group_concat(rowid || ' ' || quote(MapData) || ' ' || mapLength || ' ' || (SELECT count(*) "
             "FROM "
             "canPlate WHERE UniqudId = ' 18'), '; ') FROM canPlate UNION ALL SELECT "
             "group_concat(quote(map)) "
             "FROM moves UNION ALL SELECT name FROM sqlite_master WHERE type = 'trigger'",
             {"UniqudId VARCHAR(16) 1 ' 0' 0; MapData LONGTEXT 0 - 0; RoomNumber VARCHAR(16) 0 - 0; "
              "mapLength  0 - 2",
              "1", "3 '12' 2 1; 7 '00FF' 4 1", "'12'", "logMoves"}}},
        // No type at all was an older release's long text: the program's is given.
        ConvertedColumnCase{
            "MapsOfNoType",
            "CREATE TABLE canPlate (UniqudId VARCHAR(16), MapData); INSERT INTO canPlate VALUES (' 17', "
            "'00FF'), "
            "(' 18', 12);",
            {"SELECT (SELECT type FROM pragma_table_info('canPlate') WHERE name = 'MapData') || ' ' || "
             "group_concat(quote(MapData)) FROM canPlate",
             {"LONGTEXT '00FF','12'"}}},
        ConvertedColumnCase{"MemoMapsOfAUniqueKey",
                            "CREATE TABLE canPlate (UniqudId VARCHAR(16), MapData MEMO UNIQUE);"
                            "INSERT INTO canPlate VALUES (' 17', '00FF'), (' 18', '0A');",
                            {"SELECT (SELECT type FROM pragma_table_info('canPlate') WHERE name = 'MapData') "
                             "|| ' ' || (SELECT "
                             "count(*) FROM pragma_index_list('canPlate') WHERE \"unique\") || ' ' || "
                             "group_concat(quote(MapData)) "
                             "FROM canPlate",
                             {"LONGTEXT 1 '00FF','0A'"}}},
        ConvertedColumnCase{
            "MemoOptionsOfRooms",
            "DROP TABLE Rooms; CREATE TABLE Rooms (RoomNumber INTEGER, RoomName VARCHAR(50), "
            "PowerUp VARCHAR(16), Options MEMO); INSERT INTO Rooms VALUES (4, 'Hall', '', 'x');",
            {"SELECT group_concat(name || ' ' || type) FROM pragma_table_info('Rooms') WHERE "
             "name LIKE 'Options%' UNION ALL SELECT quote(Options) || quote(Options64) FROM Rooms",
             {"Options64 MEMO,Options LONGTEXT", "'x''x'"}}}),
    [](const ::testing::TestParamInfo<ConvertedColumnCase>& info) { return std::string(info.param.name); });

struct RefusedConversionCase {
    const char* name;
    const char* older;  // script run on the factory tables
    const char* error;  // the check's error
};

void PrintTo(const RefusedConversionCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedConversion : public DatabaseTest, public ::testing::WithParamInterface<RefusedConversionCase> {};

// A table whose own definition, or one of whose indexes, refuses its values once they are kept as the
// program keeps them ends the check naming what refuses it and what to do, and the file is left as it
// was: it was let through for the conversion.
TEST_P(RefusedConversion, EndsTheCheckNamingWhatRefusesItAndWritesNothing) {
    const QString file = path(QStringLiteral("older.kvd"));
    ASSERT_TRUE(createFactoryTables(file));
    runSqliteScript(file, QString::fromUtf8(GetParam().older));
    // Bytes and not a dump: a conversion that was begun and then undone must leave the very same
    // file.
    const QByteArray before = fileBytes(file);
    const SchemaCheckResult result = ensureDatabaseSchema(file);
    EXPECT_FALSE(result.completed);
    // Sets this apart from a file that takes no writes: the data is at fault here, and the advice
    // in the errorText differs accordingly.
    EXPECT_FALSE(result.readOnly);
    EXPECT_EQ(result.errorText, QString::fromUtf8(GetParam().error));
    EXPECT_EQ(fileBytes(file), before);
}

// In the first case the number 12 passes the CHECK because its typeof is 'integer'. As LONGTEXT it
// is the text '12', both halves of the OR are false, and the row is refused. In the second, the
// index holds 'integer' for 12 and 'text' for '00FF'; after the conversion both entries are
// 'text', which a unique index cannot hold twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedConversion,
    ::testing::Values(
        // The older release's MEMO kept the 12 as a number, which the check no longer lets through as text.
        RefusedConversionCase{
            "ByTheTablesCheck",
            "CREATE TABLE canPlate (UniqudId VARCHAR(16), MapData MEMO CHECK (typeof(MapData) <> 'text' OR "
            "MapData <> '12'));"
            "INSERT INTO canPlate VALUES (' 17', '12');",
            "the project's table 'canPlate' cannot be brought up to date: its own definition refuses it once "
            "the "
            "table keeps 'MapData' as LONGTEXT, as the program does (CHECK constraint failed: "
            "typeof(MapData) <> "
            "'text' OR MapData <> '12'). Change the table's definition with another program, such as "
            "sqlite3, "
            "then open the project again"},
        // A map kept as a number and one kept as text: one kind each, until both are text.
        RefusedConversionCase{
            "ByAUniqueIndexOfTheUsers",
            "CREATE TABLE canPlate (UniqudId VARCHAR(16), MapData MEMO);"
            "INSERT INTO canPlate VALUES (' 17', '12'), (' 18', '00FF');"
            "CREATE UNIQUE INDEX oneMapOfEachKind ON canPlate (typeof(MapData));",
            "the project's table 'canPlate' cannot be brought up to date: its index 'oneMapOfEachKind' "
            "refuses "
            "it once the table keeps 'MapData' as LONGTEXT, as the program does (UNIQUE constraint failed: "
            "index 'oneMapOfEachKind'). Change or remove the index 'oneMapOfEachKind' with another program, "
            "such as sqlite3, then open the project again"}),
    [](const ::testing::TestParamInfo<RefusedConversionCase>& info) { return std::string(info.param.name); });

// An older project whose plate maps (`rows` of them, each a hex map of `mapBytes` bytes) are MEMO, with an
// index over them: the check rewrites that table.
void writeMemoMaps(const QString& file, int rows, int mapBytes) {
    // An ASSERT here ends only this helper, not the test that calls it; the failure is still
    // recorded.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), file));
    // A copy takes over the permissions of its source, so one made from a write-protected factory
    // database could not be changed by the script below.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // hex() gives two digits a byte, so mapBytes / 2 random bytes and the leading 'F' make
    // mapBytes + 1 characters: 600 gives 601. The 'F' also keeps a map from reading as a number,
    // which the MEMO column would store as one. The recursion yields its first row before testing
    // the limit, so rows must be at least 1. Unlike the file of createFactoryTables, this copy
    // already has canPlate, hence the DROP. The space in 'i % 255' keeps arg() from seeing a
    // marker there.
    runSqliteScript(
        file, QStringLiteral("DROP TABLE canPlate; CREATE TABLE canPlate (UniqudId VARCHAR(16), "
                             "RoomNumber VARCHAR(16), MapData MEMO (1050));"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO canPlate SELECT ' ' || i, i % 255, 'F' || hex(randomblob(%2)) "
                             "FROM n; CREATE INDEX platesByRoom ON canPlate (RoomNumber, UniqudId);")
                  .arg(rows)
                  .arg(mapBytes / 2));
}

class UpgradeProgress : public DatabaseTest {
  protected:
    void TearDown() override {
        // The clocks are local to the test body and are gone by now, also when an ASSERT left it
        // early, so the pointer to them must not outlive the test.
        setClock(nullptr);
        DatabaseTest::TearDown();
    }
};

// A long upgrade shows that it brings the project up to date, with a bar that comes to its end as the
// rows are rewritten, and the window is gone once it ends; a short one shows nothing.
TEST_F(UpgradeProgress, AnUpgradeLongerThanASecondShowsHowFarItHasCome) {
    const QString quick = path(QStringLiteral("quick.kvd"));
    writeMemoMaps(quick, 5000, 40);
    const QString slow = path(QStringLiteral("slow.kvd"));
    // Copied before any upgrade instead of being written anew: the maps are random, and only files
    // that start out equal can be compared at the end.
    ASSERT_TRUE(QFile::copy(quick, slow));
    // Time is driven by the clock object, so whether the upgrade counts as short or long does not
    // depend on the speed of the machine.
    SteppingClock stopped(0);
    setClock(&stopped);
    {
        ProgressWatch watch;
        ASSERT_TRUE(ensureDatabaseSchema(quick).completed);
        // The watch saw no progress value at all, not even 0, so no bar was shown.
        EXPECT_EQ(watch.largest, -1);
    }
    SteppingClock stepping(250);
    setClock(&stepping);
    {
        // Declared before the watch, whose callback holds a reference to it: locals are destroyed
        // in reverse order, so the list outlives the watch.
        QList<int> values;
        ProgressWatch watch([&](QProgressDialog* dialog) { values.append(dialog->value()); });
        ASSERT_TRUE(ensureDatabaseSchema(slow, DamageCheck::DoneByCaller).completed);
        EXPECT_EQ(watch.label, QStringLiteral("Bringing the project up to date…"));
        EXPECT_TRUE(watch.modal);
        EXPECT_EQ(watch.maximum, 1000);
        EXPECT_EQ(watch.largest, 1000);
        // It moved on as the passes went, not only at the end.
        EXPECT_GT(std::count_if(values.begin(), values.end(), [](int v) { return v > 0 && v < 1000; }), 0);
        EXPECT_FALSE(ProgressWatch::anyShown());
    }
    // Showing progress must not alter the work: the upgrade with a window and DoneByCaller ends
    // with the same content as the silent one.
    EXPECT_EQ(sqliteDump(slow), sqliteDump(quick));
}

// The table is written once, into the pages its old rows leave as they move: the file does not keep a
// second copy of it, and nothing is left beside it.
TEST_F(DatabaseTest, AConvertedTableIsRewrittenInTheSpaceItHeld) {
    const QString file = path(QStringLiteral("older.kvd"));
    writeMemoMaps(file, 12000, 600);
    const qint64 before = QFileInfo(file).size();
    // The maps alone take 12000 * 601 = 7,212,000 bytes; with rooms, index and page overhead the
    // file has to exceed 7 MiB. Only when the table makes up nearly the whole file does the size
    // limit below say anything.
    ASSERT_GT(before, qint64(7) << 20);
    ASSERT_TRUE(ensureDatabaseSchema(file).completed);
    // Growth of a fifth is allowed, for instance from 8,000,000 to 9,600,000 bytes. A second full
    // copy of the table would come close to doubling the file and fail here.
    EXPECT_LE(QFileInfo(file).size(), before * 6 / 5);
    // SQLite keeps its rollback journal under this name while it writes; by the time the check
    // returns it must be gone.
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
    expectRows(file, {{"SELECT type FROM pragma_table_info('canPlate') WHERE name = 'MapData'", {"LONGTEXT"}},
                      {"SELECT count(*), sum(length(MapData) = 601) FROM canPlate", {"12000|12000"}},
                      {"PRAGMA integrity_check", {"ok"}}});
}

TEST_F(DatabaseTest, ChecksTheFileAtTheProjectPath) {
    const QString file = path(QStringLiteral("project.kvd"));
    ASSERT_TRUE(createFactoryTables(file));
    // Called without an argument, the check takes its file from this global. It is emptied again
    // after the call, and expectRows is given the path itself, so it does not depend on it.
    gDatabasePath = file;
    ASSERT_TRUE(ensureDatabaseSchema().completed);
    gDatabasePath.clear();
    expectRows(file, {{"SELECT count(*) FROM sqlite_master WHERE type = 'table'", {"25"}}});
}

}  // namespace
}  // namespace kestal::test
