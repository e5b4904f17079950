// Projects of older releases and projects the program cannot keep, opened as a user opens them: named
// on the command line at the start, and chosen by File > Open. An older project opens and is brought up
// to date; one the program cannot keep is refused naming the file, the table and the column, and not a
// byte of it changes.
#include "common/message_box.h"
#include "common/program_state.h"
#include "common/project_database.h"
#include "database/database_test_support.h"
#include "main_window_fixture.h"
#include "startup_fixture.h"
#include "support/clipped_text.h"

#include <QFile>

using namespace kestal;

namespace kestal::test {
namespace {

// The second box at the start, after the one that names the reason: without a project the program
// ends. File > Open does not show it, as the project opened before stays in use.
const QString kCannotContinue = QStringLiteral(
    "The application encountered a problem with the Kivo Data File and cannot continue.\r\n"
    "If the problem persists then reinstall the application.");

// Rooms made anew as the oldest project holds it, with `options` in place of its Options column and two
// rooms whose values for those columns are `lounge` and `hall`.
QString rooms(const char* options, const char* optionColumns, const char* lounge, const char* hall,
              const char* roomNumber = "RoomNumber INTEGER") {
    // The arguments go into the SQL as they are, so a text value brings its own quotes, and with
    // two option columns `lounge` and `hall` each hold two values parted by a comma. One arg()
    // call fills all five places in a single pass, so a percent sign inside a value is not taken
    // for a place. The columns left out of the INSERT are NULL.
    return QStringLiteral(
               "DROP TABLE Rooms; CREATE TABLE Rooms (%1, RoomName VARCHAR(50), PowerUp VARCHAR(16), "
               "comment VARCHAR(64), %2, dimvals1 VARCHAR(16), Channel1Description VARCHAR(50));"
               "INSERT INTO Rooms (RoomNumber, RoomName, %3) VALUES (4, 'Lounge', %4), (5, 'Hall', %5);")
        .arg(QLatin1String(roomNumber), QLatin1String(options), QLatin1String(optionColumns),
             QLatin1String(lounge), QLatin1String(hall));
}

// A column that is gone gives no row, so an expected list without Temp also proves that the
// upgrade removed it. A column declared without a type shows as its name and a trailing space, as
// in "Options64 ".
const char kOptionsColumns[] =
    "SELECT name || ' ' || type FROM pragma_table_info('Rooms') WHERE name IN ('Options', 'Options64', "
    "'Temp') ORDER BY name";
// quote() keeps the kinds of value apart: the number 12 prints as 12, the text as '12', and NULL
// differs from the empty text ''. Without it a number left in a text column would pass unnoticed.
// The order by rowid shows that the rooms kept their places.
const char kOptionsValues[] = "SELECT RoomNumber, quote(Options), quote(Options64) FROM Rooms ORDER BY rowid";

// Serves both lists. A project that opens fills `shape` and `values` and leaves `refusal` empty; a
// refused one fills `refusal` and leaves the two queries empty, as it is compared byte for byte
// instead.
struct ProjectCase {
    const char* name;
    QString script;       // run on the older release's project
    // A query with the rows it must give; the columns of a row are joined by '|', as in 4|'12'|12.
    ExpectedRows shape;   // of the project once opened
    ExpectedRows values;  // of the project once opened, after `use`
    // The reason alone; refusalBox() puts the heading and the path of the file around it.
    QString refusal;      // why it is refused; empty when it opens
    // Has a default, so a case that changes nothing after the opening can leave it out.
    QString use = {};     // run on the project once opened: what another program does with it
};

// GoogleTest finds this by the type of its argument and uses it to print the parameter of a failed
// case; otherwise it would print the raw bytes of the struct.
void PrintTo(const ProjectCase& c, std::ostream* os) {
    *os << c.name;
}

// The name becomes part of the test's name, so it may hold letters, digits and underscores,
// without spaces or hyphens, and must occur once in its list.
std::string caseName(const ::testing::TestParamInfo<ProjectCase>& info) {
    return info.param.name;
}

// The migration renames Options to Options64 and Temp to Options. The two values tell on which
// side of the first rename the older release stopped, and so which column holds the valid options.
enum MigrationStop { kBeforeRename, kAfterRename };

// An Options migration an older release stopped, `Temp` appended in its spelling of long text
// (`tempType`): before the renames `Temp` is still empty, after them it holds the values, which an
// older release's MEMO (the engine's numbers) turned into numbers where they looked like one.
ProjectCase halfDoneMigration(const char* name, const char* tempType, MigrationStop stop) {
    // An empty `tempType` leaves a column without a type, which SQLite accepts and which stores
    // values as they are given.
    const QByteArray temp = QByteArray("Temp ") + tempType;
    if (stop == kBeforeRename) {
        // Temp is NULL in room 4 and '' in room 5, and both count as not yet filled: the options
        // come from the old column. Room 5 therefore ends with ' 12' in both columns, its leading
        // space kept. The joined bytes are a temporary that lives until the end of the statement,
        // long enough for rooms() to copy them.
        return {name,
                rooms(QByteArray("Options VARCHAR(255), " + temp).constData(), "Options, Temp",
                      "'by the window', NULL", "' 12', ''"),
                {kOptionsColumns, {"Options LONGTEXT", "Options64 VARCHAR(255)"}},
                {kOptionsValues, {"4|'by the window'|'by the window'", "5|' 12'|' 12'"}},
                {}};
    }
    // Here Temp holds the valid options and Options64 only the earlier ones, so the two must not
    // be mixed: room 4 ends with 'by the window' beside 'old'. In room 5 a MEMO column stores the
    // text 12 as a number, while a TEXT column or one of no type keeps it as text; either way the
    // upgraded Options must hold the text '12'.
    return {name,
            rooms(QByteArray("Options64 VARCHAR(255), " + temp).constData(), "Options64, Temp",
                  "'old', 'by the window'", "' 12', '12'"),
            {kOptionsColumns, {"Options LONGTEXT", "Options64 VARCHAR(255)"}},
            {kOptionsValues, {"4|'by the window'|'old'", "5|'12'|' 12'"}},
            {}};
}

// The user's own objects over a column an older release declared MEMO, which the upgrade gives the
// program's type: each is still there as the user made it, and works.
const char kPlatesWithMemoMaps[] =
    "DROP TABLE canPlate; CREATE TABLE canPlate (UniqudId VARCHAR(16), RoomNumber VARCHAR(16), MapData MEMO "
    "(1050), DeviceNumber VARCHAR(16)); INSERT INTO canPlate VALUES (' 17', '4', '00FF', ' 2'), (' 18', '5', "
    "'', ' 3'), (' 19', '4', '0000', ' 4');";

// SQLite gives a MEMO column numeric affinity, so text that reads as a number is stored as one:
// '0000' becomes 0 as soon as it is inserted, while '00FF' and '' stay text. The zeros are lost
// before the upgrade, which is why plate 19 is expected with the map '0'. The user's objects are
// made after the rows, so their triggers do not fire for these inserts.
QString platesWithMemoMaps(const char* userObjects) {
    return QString::fromLatin1(kPlatesWithMemoMaps) + QString::fromLatin1(userObjects);
}

// An Options column of an unsuitable type is kept as Options64 with its values, and a new Options
// LONGTEXT gets them as text: 12 in an INTEGER column gives '12' beside 12, and NULL stays NULL in
// both. When an interrupted migration had already renamed Options, Temp is taken even where it is
// empty, so '' beside a NULL in Options64 gives ''. A plain VARCHAR(255) stays as it is when
// another program's whole-number Temp stands beside it.
QList<ProjectCase> olderProjects() {
    // In NumbersAsReals the rows already there are numbered 1.0 and 2.0. The opened project has 16
    // groups with 16 distinct numbers, so the real 1.0 was taken for group 1 and not added a
    // second time; the same holds for the 10 infrared and 64 macro rows. Text in a MEMO column can
    // change before the upgrade sees it: the group name ' 2' is stored as 2 and comes out as '2',
    // and the room comment '1e3' is stored as 1000 and comes out as '1000'.
    return {
        {"OptionsAsWholeNumbers",
         rooms("Options INTEGER", "Options", "12", "NULL"),
         {kOptionsColumns, {"Options LONGTEXT", "Options64 INTEGER"}},
         {kOptionsValues, {"4|'12'|12", "5|NULL|NULL"}},
         {}},
        {"OptionsAsMemo",
         rooms("Options MEMO", "Options", "'by the window'", "''"),
         {kOptionsColumns, {"Options LONGTEXT", "Options64 MEMO"}},
         {kOptionsValues, {"4|'by the window'|'by the window'", "5|''|''"}},
         {}},
        {"OptionsAsBlob",
         rooms("Options BLOB", "Options", "'x7'", "NULL"),
         {kOptionsColumns, {"Options LONGTEXT", "Options64 BLOB"}},
         {kOptionsValues, {"4|'x7'|'x7'", "5|NULL|NULL"}},
         {}},
        {"OptionsOfNoType",
         rooms("Options", "Options", "5", "'hall'"),
         {kOptionsColumns, {"Options LONGTEXT", "Options64 "}},
         {kOptionsValues, {"4|'5'|5", "5|'hall'|'hall'"}},
         {}},
        {"OptionsMigrationStoppedAfterItsRename",
         rooms("Options64 VARCHAR(255), Temp LONGTEXT DEFAULT ''", "Options64, Temp",
               "'old', 'by the window'", "NULL, ''"),
         {kOptionsColumns, {"Options LONGTEXT", "Options64 VARCHAR(255)"}},
         {kOptionsValues, {"4|'by the window'|'old'", "5|''|NULL"}},
         {}},
        {"OptionsMigrationStoppedBeforeItsRename",
         rooms("Options VARCHAR(255), Temp LONGTEXT DEFAULT ''", "Options, Temp", "'by the window', NULL",
               "' 12', ''"),
         {kOptionsColumns, {"Options LONGTEXT", "Options64 VARCHAR(255)"}},
         {kOptionsValues, {"4|'by the window'|'by the window'", "5|' 12'|' 12'"}},
         {}},
        {"OptionsMigrationOfShortsStoppedBeforeItsRenameWithTempAsMemo",
         rooms("Options SHORT, Temp MEMO", "Options, Temp", "12, NULL", "NULL, ''"),
         {kOptionsColumns, {"Options LONGTEXT", "Options64 SHORT"}},
         {kOptionsValues, {"4|'12'|12", "5|NULL|NULL"}},
         {}},
        halfDoneMigration("OptionsMigrationStoppedBeforeItsRenameWithTempAsMemo", "MEMO", kBeforeRename),
        halfDoneMigration("OptionsMigrationStoppedAfterItsRenameWithTempAsMemo", "MEMO", kAfterRename),
        halfDoneMigration("OptionsMigrationStoppedBeforeItsRenameWithTempAsText", "TEXT", kBeforeRename),
        halfDoneMigration("OptionsMigrationStoppedAfterItsRenameWithTempAsText", "TEXT", kAfterRename),
        halfDoneMigration("OptionsMigrationStoppedBeforeItsRenameWithTempOfNoType", "", kBeforeRename),
        halfDoneMigration("OptionsMigrationStoppedAfterItsRenameWithTempOfNoType", "", kAfterRename),
        halfDoneMigration("OptionsMigrationStoppedAfterItsRenameWithTempAsMemoInSmallLetters", "memo (1050)",
                          kAfterRename),
        {"NumbersAsReals",
         QStringLiteral(
             "DROP TABLE Groups; CREATE TABLE Groups (groupNumber REAL, groupFlags INTEGER, groupName "
             "VARCHAR(16)); INSERT INTO Groups VALUES (1, 0, 'Ground'), (2, 0, 'First');"
             "DROP TABLE InfraRed; CREATE TABLE InfraRed (Mode INTEGER, \"Index\" DOUBLE, Comment "
             "VARCHAR(70));"
             "INSERT INTO InfraRed VALUES (2, 1, 'Mine 1');"
             "DROP TABLE Macro; CREATE TABLE Macro (macroNum FLOAT, Comment VARCHAR(70));"
             "INSERT INTO Macro VALUES (1, 'Mine 1');"),
         {"SELECT (SELECT count(DISTINCT groupNumber) FROM Groups) || ' ' || (SELECT count(DISTINCT "
          "\"Index\") "
          "FROM InfraRed) || ' ' || (SELECT count(DISTINCT macroNum) FROM Macro)",
          {"16 10 64"}},
         {"SELECT (SELECT count(*) FROM Groups) || ' ' || (SELECT count(*) FROM InfraRed) || ' ' || (SELECT "
          "count(*) FROM Macro) || ' ' || (SELECT groupName FROM Groups WHERE groupNumber = 2) || ' ' || "
          "(SELECT Comment FROM InfraRed WHERE \"Index\" = 1)",
          {"16 10 64 First Mine 1"}},
         {}},
        {"OlderTypeNames",
         QStringLiteral(
             "DROP TABLE Groups; CREATE TABLE Groups (groupNumber LONG, groupFlags SHORT, groupMember1 BIT, "
             "groupMember2 YESNO, groupMember3 BOOLEAN, groupName MEMO);"
             "INSERT INTO Groups VALUES (1, 0, 3, 4, 1, 'Ground'), (2, 0, 255, 255, 0, ' 2');"
             "DROP TABLE canPlate; CREATE TABLE canPlate (UniqudId VARCHAR(16), RoomNumber VARCHAR(16), "
             "MapData MEMO, DeviceNumber VARCHAR(16)); INSERT INTO canPlate VALUES (' 17', '4', '00FF', ' "
             "2');"),
         {"SELECT name || ' ' || type FROM pragma_table_info('Groups') WHERE name IN ('groupNumber', "
          "'groupMember1', 'groupName') UNION ALL SELECT name || ' ' || type FROM "
          "pragma_table_info('canPlate') "
          "WHERE name = 'MapData'",
          {"groupNumber LONG", "groupMember1 BIT", "groupName VARCHAR(16)", "MapData LONGTEXT"}},
         {"SELECT groupNumber, groupMember1, groupMember3, quote(groupName) FROM Groups WHERE groupNumber < "
          "3 "
          "UNION ALL SELECT UniqudId, quote(MapData), DeviceNumber, 0 FROM canPlate",
          {"1|3|1|'Ground'", "2|255|0|'2'", " 17|'00FF'| 2|0"}},
         {}},
        // Type names are the engine's: in any letter case.
        {"OlderTypeNamesInSmallLetters",
         QStringLiteral(
             "DROP TABLE Groups; CREATE TABLE Groups (groupNumber long, groupFlags short, groupMember1 bit, "
             "groupName memo); INSERT INTO Groups VALUES (1, 0, 3, 'Ground'), (2, 0, 255, ' 2');"),
         {"SELECT group_concat(name || ' ' || type) FROM pragma_table_info('Groups') WHERE cid < 4",
          {"groupNumber long,groupFlags short,groupMember1 bit,groupName VARCHAR(16)"}},
         {"SELECT groupNumber, groupMember1, quote(groupName) FROM Groups WHERE groupNumber < 3",
          {"1|3|'Ground'", "2|255|'2'"}},
         {}},
        // Another program's Temp beside a short Options is its own: neither it nor Options changes.
        {"OptionsBesideAWholeNumberTempOfAnotherProgram",
         rooms("Options VARCHAR(255), Temp INTEGER", "Options, Temp", "'by the window', 7", "' 12', 8"),
         {kOptionsColumns, {"Options VARCHAR(255)", "Temp INTEGER"}},
         {"SELECT RoomNumber, quote(Options), quote(Temp) FROM Rooms ORDER BY rowid",
          {"4|'by the window'|7", "5|' 12'|8"}},
         {}},
        // A key of text is a key, not the row id.
        {"PlatesKeyedByTheirTextIds",
         QStringLiteral(
             "DROP TABLE canPlate; CREATE TABLE canPlate (UniqudId VARCHAR(16) PRIMARY KEY, RoomNumber "
             "VARCHAR(16), MapData MEMO, DeviceNumber VARCHAR(16)); INSERT INTO canPlate VALUES (' 17', '4', "
             "'00FF', ' 2'), (' 18', '5', '12', ' 3');"),
         {"SELECT group_concat(name || ' ' || type || ' ' || pk) FROM pragma_table_info('canPlate') WHERE "
          "cid < 3",
          {"UniqudId VARCHAR(16) 1,RoomNumber VARCHAR(16) 0,MapData LONGTEXT 0"}},
         {"SELECT UniqudId, quote(MapData) FROM canPlate ORDER BY UniqudId", {" 17|'00FF'", " 18|'12'"}},
         {}},
        // The user's objects over Options go on naming the column that holds the options, and a view of
        // theirs the engine cannot make sense of stays as it was and stops nothing.
        {"OptionsBehindTheUsersViewAndTriggerBesideABrokenView",
         rooms("Options VARCHAR(255)", "Options", "'by the window'", "' 12'") +
             QStringLiteral(
                 "CREATE VIEW roomOptions AS SELECT RoomNumber, Options FROM Rooms;"
                 "CREATE TABLE optionLog (room INTEGER, options TEXT);"
                 "CREATE TRIGGER logOptions AFTER UPDATE OF Options ON Rooms BEGIN INSERT INTO optionLog "
                 "VALUES (NEW.RoomNumber, NEW.Options); END;"
                 "CREATE VIEW stale AS SELECT x FROM gone;"),
         {"SELECT name || ': ' || sql FROM sqlite_master WHERE type IN ('view', 'trigger') ORDER BY name",
          {"logOptions: CREATE TRIGGER logOptions AFTER UPDATE OF Options ON Rooms BEGIN INSERT INTO "
           "optionLog "
           "VALUES (NEW.RoomNumber, NEW.Options); END",
           "roomOptions: CREATE VIEW roomOptions AS SELECT RoomNumber, Options FROM Rooms",
           "stale: CREATE VIEW stale AS SELECT x FROM gone"}},
         {"SELECT RoomNumber, quote(Options) FROM roomOptions UNION ALL SELECT room, options FROM optionLog",
          {"4|'by the window'", "5|'new'", "5|new"}},
         {},
         QStringLiteral("UPDATE Rooms SET Options = 'new' WHERE RoomNumber = 5;")},
        {"LinksOfMemoMapsBehindAView",
         QStringLiteral(
             "CREATE TABLE canLink (UniqudId VARCHAR(16), Mapping MEMO (1050), RoomNumber VARCHAR(16));"
             "INSERT INTO canLink VALUES (' 5', '0000', '1003'), (' 6', '00AB', '1004');"
             "CREATE VIEW qryLinks AS SELECT UniqudId, Mapping FROM canLink WHERE RoomNumber > '1000';"),
         {"SELECT group_concat(name || ' ' || type) FROM pragma_table_info('canLink') UNION ALL "
          "SELECT sql FROM sqlite_master WHERE name = 'qryLinks'",
          {"UniqudId VARCHAR(16),Mapping LONGTEXT,RoomNumber VARCHAR(16),RoomName VARCHAR(32),Description "
           "VARCHAR(255),DeviceNumber VARCHAR(16)",
           "CREATE VIEW qryLinks AS SELECT UniqudId, Mapping FROM canLink WHERE RoomNumber > '1000'"}},
         {"SELECT UniqudId, quote(Mapping) FROM qryLinks ORDER BY UniqudId", {" 5|'0'", " 6|'00AB'"}},
         {}},
        // Options still to be made long text, and the comments MEMO: both in the one rewrite of the rooms.
        {"MemoRoomCommentsBehindAView",
         QStringLiteral(
             "DROP TABLE Rooms; CREATE TABLE Rooms (RoomNumber INTEGER, RoomName VARCHAR(50), PowerUp "
             "VARCHAR(16), comment MEMO NOT NULL DEFAULT '', Options VARCHAR(255), dimvals1 VARCHAR(16), "
             "Channel1Description VARCHAR(50)); INSERT INTO Rooms (RoomNumber, RoomName, comment, Options) "
             "VALUES (4, 'Lounge', 'by the window', ' 12'), (5, 'Hall', '', NULL), (6, 'Porch', '1e3', 'x');"
             "CREATE INDEX PrimaryKey ON Rooms (RoomNumber); CREATE INDEX roomsByComment ON Rooms (comment);"
             "CREATE VIEW roomNotes AS SELECT RoomNumber, comment FROM Rooms WHERE comment <> '';"),
         {"SELECT group_concat(name || ' ' || type || ' ' || \"notnull\" || ' ' || ifnull(dflt_value, '-'), "
          "', ') FROM pragma_table_info('Rooms') WHERE cid < 5 OR name LIKE 'Options%' UNION ALL SELECT "
          "name FROM sqlite_master WHERE type IN ('index', 'view') ORDER BY 1",
          {"RoomNumber INTEGER 0 -, RoomName VARCHAR(50) 0 -, PowerUp VARCHAR(16) 0 -, comment VARCHAR(64) 1 "
           "'', "
           "Options64 VARCHAR(255) 0 -, Options LONGTEXT 0 ''",
           "roomNotes", "roomsByComment"}},
         {"SELECT RoomNumber, quote(comment) FROM roomNotes UNION ALL SELECT RoomNumber, quote(Options) FROM "
          "Rooms INDEXED BY roomsByComment WHERE comment = '' UNION ALL SELECT RoomNumber, Options64 FROM "
          "Rooms WHERE RoomNumber = 4",
          {"4|'by the window'", "6|'1000'", "5|NULL", "4| 12"}},
         {}},
        {"TriggerOnPlatesReadingTheirMemoMaps",
         platesWithMemoMaps(
             "CREATE TABLE plateLog (plate VARCHAR(16), map TEXT);"
             "CREATE TRIGGER logMoves AFTER UPDATE OF RoomNumber ON canPlate BEGIN INSERT INTO plateLog "
             "VALUES (NEW.UniqudId, NEW.MapData); END;"),
         {"SELECT (SELECT type FROM pragma_table_info('canPlate') WHERE name = 'MapData') || ' ' || sql FROM "
          "sqlite_master WHERE name = 'logMoves'",
          {"LONGTEXT CREATE TRIGGER logMoves AFTER UPDATE OF RoomNumber ON canPlate BEGIN INSERT INTO "
           "plateLog VALUES (NEW.UniqudId, NEW.MapData); END"}},
         {"SELECT plate, quote(map) FROM plateLog ORDER BY plate", {" 17|'00FF'", " 19|'0'"}},
         {},
         QStringLiteral("UPDATE canPlate SET RoomNumber = '7' WHERE RoomNumber = '4';")},
        {"TriggerElsewhereReadingMemoMaps",
         platesWithMemoMaps(
             "CREATE TABLE plateLog (plate VARCHAR(16), map TEXT);"
             "CREATE TRIGGER fetchMap AFTER INSERT ON plateLog BEGIN UPDATE plateLog SET map = (SELECT "
             "MapData FROM canPlate WHERE UniqudId = NEW.plate) WHERE rowid = NEW.rowid; END;"),
         {"SELECT (SELECT type FROM pragma_table_info('canPlate') WHERE name = 'MapData') || ' ' || name "
          "FROM "
          "sqlite_master WHERE type = 'trigger'",
          {"LONGTEXT fetchMap"}},
         {"SELECT plate, quote(map) FROM plateLog", {" 17|'00FF'"}},
         {},
         QStringLiteral("INSERT INTO plateLog (plate) VALUES (' 17');")},
        {"PartialIndexOverMemoMaps",
         platesWithMemoMaps("CREATE INDEX platesWithMaps ON canPlate (RoomNumber) WHERE MapData <> '';"),
         {"SELECT (SELECT type FROM pragma_table_info('canPlate') WHERE name = 'MapData') || ' ' || sql FROM "
          "sqlite_master WHERE type = 'index'",
          {"LONGTEXT CREATE INDEX platesWithMaps ON canPlate (RoomNumber) WHERE MapData <> ''"}},
         {"SELECT UniqudId, quote(MapData) FROM canPlate INDEXED BY platesWithMaps WHERE MapData <> '' AND "
          "RoomNumber = '4' ORDER BY UniqudId",
          {" 17|'00FF'", " 19|'0'"}},
         {}},
    };
}

// Opening words of the refusals that concern a table. The part added to it fills its own places,
// because arg() binds to that literal before the two are joined.
const QString kTable = QStringLiteral("the project's table '%1' ");

// The room number, spelt `column`, made the row id.
ProjectCase roomNumberIsTheRowId(const char* name, const char* column) {
    // In SQLite a column declared INTEGER PRIMARY KEY is the row id itself, not a value beside it.
    // The script replaces the usual RoomNumber declaration through the last argument of rooms(),
    // and the message must show the column as the project spells it, so "roomnumber" appears in
    // small letters there.
    return {
        name,
        rooms("Options VARCHAR(255)", "Options", "''", "''",
              (QByteArray(column) + " INTEGER PRIMARY KEY").constData()),
        {},
        {},
        kTable.arg(QStringLiteral("Rooms")) +
            QStringLiteral("makes column '%1' its row id (INTEGER PRIMARY KEY): a changed value would move "
                           "the row, which the program finds by its row id")
                .arg(QLatin1String(column))};
}

// Both ways of opening run this whole list, and the refusal must come before anything is written
// to the file. Several tables can be at fault for the same reason, so the text has to name the
// table, and the column where one is to blame.
QList<ProjectCase> refusedProjects() {
    // The last case differs from OptionsAsWholeNumbers, which opens, by the Options64 column
    // alone. There the old numbers move to a free name; here that name already holds 'a' and 'b',
    // and moving 1 and 2 onto it would lose them. Options64BesideAWholeNumberTempOfAnotherProgram
    // has the columns of a migration stopped after its rename, but its Temp is INTEGER, which is
    // not one of the spellings of long text.
    return {
        roomNumberIsTheRowId("RoomNumberIsTheRowId", "RoomNumber"),
        {"StoredComputedInfraRedComment",
         QStringLiteral("DROP TABLE InfraRed; CREATE TABLE InfraRed (Mode INTEGER, \"Index\" INTEGER, "
                        "Comment VARCHAR(70) AS ('Profile ' || \"Index\") STORED);"
                        "INSERT INTO InfraRed (Mode, \"Index\") VALUES (2, 1);"),
         {},
         {},
         kTable.arg(QStringLiteral("InfraRed")) +
             QStringLiteral("computes column 'Comment' from other columns, where the program stores "
                            "values of its own")},
        {"ComputedMacroComment",
         QStringLiteral("DROP TABLE Macro; CREATE TABLE Macro (macroNum INTEGER, Comment VARCHAR(70) "
                        "AS ('Macro ' || macroNum) VIRTUAL);"),
         {},
         {},
         kTable.arg(QStringLiteral("Macro")) +
             QStringLiteral("computes column 'Comment' from other columns, where the program stores "
                            "values of its own")},
        {"InfraRedIsAView",
         QStringLiteral("DROP TABLE InfraRed; CREATE VIEW InfraRed AS SELECT 0 AS Mode, 1 AS \"Index\";"),
         {},
         {},
         QStringLiteral("the project's 'InfraRed' is a view, where the program keeps a table of its rows")},
        {"RoomsIsAView",
         QStringLiteral("ALTER TABLE Rooms RENAME TO RoomList; CREATE VIEW Rooms AS SELECT * FROM RoomList;"),
         {},
         {},
         QStringLiteral("the project's 'Rooms' is a view, where the program keeps a table of its rows")},
        // The project lacks the earlier tables (MapData, holidayEnable, ...): its later ones count all the
        // same.
        {"LaterTableWithoutRowIds",
         QStringLiteral("CREATE TABLE BridgeMacro (macroNum INTEGER PRIMARY KEY, Comment VARCHAR(70)) "
                        "WITHOUT ROWID;"),
         {},
         {},
         kTable.arg(QStringLiteral("BridgeMacro")) +
             QStringLiteral("was made WITHOUT ROWID: the program finds its rows by their row id")},
        // Column names are the engine's: in any letter case.
        roomNumberIsTheRowId("RoomNumberInSmallLettersIsTheRowId", "roomnumber"),
        {"ComputedConfigAddress",
         QStringLiteral(
             "DROP TABLE Config; CREATE TABLE Config (commport INTEGER, config2 INTEGER, config3 "
             "INTEGER, config4 VARCHAR(64) AS ('127.0.0.1') VIRTUAL, HouseId INTEGER, Room INTEGER);"
             "INSERT INTO Config (commport, config2, config3, HouseId, Room) VALUES (3, 1, 1, 12, 7);"),
         {},
         {},
         kTable.arg(QStringLiteral("Config")) +
             QStringLiteral("computes column 'config4' from other columns, where the program stores "
                            "values of its own")},
        // Without Options, another program's Temp is no half-done migration: its numbers are no options.
        {"Options64BesideAWholeNumberTempOfAnotherProgram",
         rooms("Options64 VARCHAR(255), Temp INTEGER", "Options64, Temp", "'old', 7", "NULL, 8"),
         {},
         {},
         kTable.arg(QStringLiteral("Rooms")) + QStringLiteral("has no column 'Options'")},
        // With an Options64 there already, Options cannot be turned into long text without losing one.
        {"OptionsAsWholeNumbersBesideAnOptions64",
         rooms("Options INTEGER, Options64 VARCHAR(255)", "Options, Options64", "1, 'a'", "2, 'b'"),
         {},
         {},
         kTable.arg(QStringLiteral("Rooms")) +
             QStringLiteral("declares column 'Options' as INTEGER, where the program keeps VARCHAR(255)")},
    };
}

// The older release's project with the case's changes, at `path`.
void makeProject(const QString& path, const ProjectCase& c) {
    // Begins without a file, so nothing of an earlier project at this path can carry over. A
    // missing file is fine: the result of remove() is not looked at.
    QFile::remove(path);
    loadFixture(path, QStringLiteral("older_release.sql"));
    // Must follow the fixture, since the scripts drop, rename and refill tables that it makes.
    runSqliteScript(path, c.script);
    // Shows that the script itself built a sound database, so that a failure later on belongs to
    // the opening. As a fatal check in a helper it ends makeProject() but not the test that called
    // it.
    ASSERT_EQ(sqliteQuery(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

// The whole text of the box, compared exactly. The reason and the path are filled in together, so
// a percent sign in one of them is not read as a place for the other.
QString refusalBox(const ProjectCase& c, const QString& path) {
    return QStringLiteral("Data File Error: %1\r\nData file: '%2'").arg(c.refusal, path);
}

// At the start, with the project named on the command line.

class OlderProjectAtTheStart : public StartupFixture, public ::testing::WithParamInterface<ProjectCase> {};

// The upgrade happens within start(): the checks after it read the project file itself, not what
// the program holds in memory.
TEST_P(OlderProjectAtTheStart, OpensUpgraded) {
    const QString project = programFile(QStringLiteral("Older project.kvd"));
    makeProject(project, GetParam());

    const StartupResult result = start({project});

    EXPECT_TRUE(result.runEventLoop);
    EXPECT_TRUE(events.contains(QStringLiteral("main window")));
    EXPECT_EQ(gDatabasePath, project);
    // Other boxes may come up at the start and are let through; the two that mean a refusal are
    // not. The File > Open test is stricter and allows no box at all.
    for (const QString& box : env.messages.texts()) {
        EXPECT_FALSE(box.startsWith(QStringLiteral("Data File Error"))) << box.toStdString();
        EXPECT_NE(box, kCannotContinue);
    }
    // Has to come after the opening, as it tries the user's objects on the upgraded tables. In the
    // case with the options trigger, setting Options to 'new' for room 5 makes the trigger write a
    // row to optionLog, and `values` then expects both 5|'new' from the view and 5|new from the
    // log.
    if (!GetParam().use.isEmpty())
        runSqliteScript(project, GetParam().use);
    // The columns are checked before the values, and the integrity check comes last, so it covers
    // what the upgrade wrote and what `use` changed on top of it.
    expectRows(project, {GetParam().shape, GetParam().values, {"PRAGMA integrity_check", {"ok"}}});
}

INSTANTIATE_TEST_SUITE_P(Cases, OlderProjectAtTheStart, ::testing::ValuesIn(olderProjects()), caseName);

// A suite of its own, because an instantiation feeds its list to every test of the suite it names:
// in a shared one the refused projects would also run through OpensUpgraded.
class UnkeptProjectAtTheStart : public StartupFixture, public ::testing::WithParamInterface<ProjectCase> {};

TEST_P(UnkeptProjectAtTheStart, IsRefusedNamingItAndLeftByteForByte) {
    const QString project = programFile(QStringLiteral("Older project.kvd"));
    makeProject(project, GetParam());
    // Taken after makeProject(), so the bytes already include the changes of the case and any
    // difference later comes from the program.
    const QByteArray before = fileBytes(project);

    const StartupResult result = start({project});

    EXPECT_FALSE(result.runEventLoop);
    EXPECT_FALSE(events.contains(QStringLiteral("main window")));
    // Two boxes in this order: first the reason with the file, then the general text that the
    // program cannot continue. Comparing the full list also rules out a further box.
    EXPECT_EQ(env.messages.texts(), (QStringList{refusalBox(GetParam(), project), kCannotContinue}));
    // Comparing bytes and not query results also catches a write that leaves the rows equal, such
    // as a changed header or a rewritten page.
    EXPECT_EQ(fileBytes(project), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnkeptProjectAtTheStart, ::testing::ValuesIn(refusedProjects()), caseName);

// By File > Open, from the main window of the default project.

class OlderProjectByFileOpen : public MainWindowFixture, public ::testing::WithParamInterface<ProjectCase> {
  protected:
    // A fatal failure in SetUp() keeps the test body from running, so the tests can count on a
    // window with the default project.
    void SetUp() override { ASSERT_NE(loadMainWindow(), nullptr); }
    // The answer and the chosen file are put in place before the click, because the menu command
    // asks for them while it runs. The Ok is for the box of a refused project; one that opens
    // shows none and leaves it unused.
    void open(const QString& project) {
        env.messages.answers = {MessageAnswer::Ok};
        dialogs.choose(project);
        clickMenu({QStringLiteral("mnuFile"), QStringLiteral("open")});
    }
};

TEST_P(OlderProjectByFileOpen, OpensUpgraded) {
    const QString project = programFile(QStringLiteral("Older project.kvd"));
    makeProject(project, GetParam());

    open(project);

    EXPECT_EQ(env.messages.texts(), QStringList());
    // The global path moves to the chosen project only when it opens; the refusal test expects it
    // to stay on the default database.
    EXPECT_EQ(gDatabasePath, project);
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_EQ(clippedTexts(mainWindow()), QStringList());
    if (!GetParam().use.isEmpty())
        runSqliteScript(project, GetParam().use);
    // The same expectations as at the start: both ways of opening must leave the same columns and
    // values in the file.
    expectRows(project, {GetParam().shape, GetParam().values, {"PRAGMA integrity_check", {"ok"}}});
}

INSTANTIATE_TEST_SUITE_P(Cases, OlderProjectByFileOpen, ::testing::ValuesIn(olderProjects()), caseName);

using UnkeptProjectByFileOpen = OlderProjectByFileOpen;

// UnkeptProjectByFileOpen is another name for the same fixture class. GoogleTest groups tests by
// the name given here, so this test gets the refused projects alone although it shares the
// fixture's code.
TEST_P(UnkeptProjectByFileOpen, IsRefusedNamingItAndLeftByteForByte) {
    const QString project = programFile(QStringLiteral("Older project.kvd"));
    makeProject(project, GetParam());
    const QByteArray before = fileBytes(project);
    // The default project is open while the other one is refused, and it too must come through
    // without a changed byte.
    const QByteArray openBefore = fileBytes(defaultDatabase());

    open(project);

    // The refusal is the only box here. The program goes on with the project it had, so the text
    // that it cannot continue must not follow.
    EXPECT_EQ(env.messages.texts(), QStringList{refusalBox(GetParam(), project)});
    EXPECT_EQ(fileBytes(project), before);
    EXPECT_EQ(fileBytes(defaultDatabase()), openBefore);
    EXPECT_EQ(gDatabasePath, defaultDatabase());
    // The refused project must not take the window down with it: it is still there, over the
    // default project.
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_EQ(clippedTexts(mainWindow()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cases, UnkeptProjectByFileOpen, ::testing::ValuesIn(refusedProjects()), caseName);

}  // namespace
}  // namespace kestal::test
