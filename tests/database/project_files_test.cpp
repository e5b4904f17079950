/*
 * Runs the opening and saving of a project through their real windows, with file dialogs and
 * message boxes that are scripted and recorded. The fixture makes a changed copy of the factory
 * database the open project and puts a recorder in place of the main window's reload. A test picks
 * a file in the dialog, runs runLoadData or clicks in the save window, then compares the messages,
 * the global project path, the recorded reloads and the bytes of the files. The open project, the
 * exit flag and the room and wired-bus tables are globals shared with the program, so the fixture
 * sets up what it needs and clears up after each test.
 */
#include "common/program_state.h"
#include "common/project_database.h"
#include "common/window_registry.h"
#include "database/database_integrity.h"
#include "database/factory_database.h"
#include "database/load_data_window.h"
#include "database/room_map.h"
#include "database/save_data_window.h"
#include "database_test_support.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/options_window.h"
#include "link/wired_usage.h"
#include "support/clipped_text.h"
#include "support/failing_sync.h"
#include "support/link_test_environment.h"
#include "support/recording_file_dialogs.h"
#include "support/refused_writes.h"
#include "support/stub_windows.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace kestal::test {
namespace {

// The program's state at the moment it asks for a reload, taken inside the hook because much of it
// is changed back by the time the test can look. Fields left out when one is appended stay empty.
struct Reload {
    QString path;
    // Expected false during a reload and true again once the opening or saving has ended.
    bool confirmExit;
    QStringList windows;
    QString openedTables;
    QString waitingMessage;  // of the open window, while it is shown disabled
    QStringList clipped;     // the open window's cut captions
};

// Gives the window's title and its label joined by a bar, and an empty string when the window is
// absent, hidden or still enabled. A text in the result therefore shows both that the notice was
// on screen and that the window took no clicks meanwhile.
QString waitingMessage() {
    QWidget* window = WindowRegistry::byName(QStringLiteral("LoadData"));
    if (!window || !window->isVisible() || window->isEnabled())
        return {};
    return window->windowTitle() + QLatin1Char('|') +
           window->findChild<QLabel*>(QStringLiteral("Label1"))->text();
}

// An unloaded window gives an entry of its own instead of an empty list, so that it cannot pass
// for a window with no cut captions.
QStringList clippedInLoadData() {
    const QWidget* window = WindowRegistry::byName(QStringLiteral("LoadData"));
    return window ? test::clippedTexts(window) : QStringList{QStringLiteral("LoadData: not loaded")};
}

// The factory project has a room of its own, so the table is emptied first. The two new rows then
// get the row ids 1 and 2, while their room numbers are 4 and 5.
const char kTwoRooms[] =
    "DELETE FROM Rooms; INSERT INTO Rooms (RoomNumber, RoomName) VALUES (4, 'Lounge'), (5, 'Hall');";
// Two rooms and an index on their numbers, then read as one on their names: it no longer matches its
// table, which only the full check of the engine sees.
const char kMismatchedRoomsIndex[] =
    "DELETE FROM Rooms; INSERT INTO Rooms (RoomNumber, RoomName) VALUES (4, 'Lounge'), (5, 'Hall');"
    "CREATE INDEX rooms_by_number ON Rooms (RoomNumber); PRAGMA writable_schema = ON;"
    "UPDATE sqlite_master SET sql = 'CREATE INDEX rooms_by_number ON Rooms (RoomName)'"
    " WHERE name = 'rooms_by_number';";

// Puts a project in the state of being open before each test and records what opening or saving
// another does to it. The constructor writes the project file and installs the hook; the
// destructor takes the windows down and resets the globals.
class ProjectFilesTest : public ::testing::Test {
  protected:
    // Written into the open project's Config, so that a test can tell whether another project
    // takes this port over or keeps its own.
    static constexpr int kPortInUse = 5;

    ProjectFilesTest() {
        // QFile::copy makes no folders, so Data has to exist before the factory database is copied
        // into it.
        QDir(env.programFolder.path()).mkpath(QStringLiteral("Data"));
        gDatabasePath = env.programFolder.filePath(QStringLiteral("Data/lights.mdb"));
        QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), gDatabasePath);
        // Room 9 marks the project being left: once another project is open it must be gone from
        // the room tables, and after a reopening of the same project it must be there again.
        runSqliteScript(gDatabasePath,
                        QStringLiteral("UPDATE Config SET commport = %1;"
                                       "INSERT INTO Rooms (RoomNumber, RoomName) VALUES (9, 'Old project');")
                            .arg(kPortInUse));
        // Starts as true so that a test can see it go to false for the reload and come back.
        gConfirmExit = true;
        // The table count is read from whatever gDatabasePath names at this moment. A project
        // upgraded only after the reload would therefore show up here with too few tables.
        linkHooks().reloadMainWindow = [this] {
            const QString tables =
                queryRows(gDatabasePath,
                          QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"))
                    .join(QString());
            reloads.append({gDatabasePath, gConfirmExit, test::loadedWindowNames(), tables, waitingMessage(),
                            clippedInLoadData()});
        };
        // Two windows that fare differently: opening a project closes Channel and leaves Tools,
        // while saving closes both. Channel still being loaded is the sign that a refusal came
        // before anything was closed.
        WindowRegistry::instance<ChannelStub>();
        WindowRegistry::instance<ToolsStub>();
    }

    // The body runs before the members are destroyed, so the windows go while the test environment
    // and the dialogs are still there.
    ~ProjectFilesTest() override {
        for (QWidget* window : WindowRegistry::loadedWindows())
            WindowRegistry::unload(window);
        // No event loop runs between tests. Deletions asked for with deleteLater are delivered
        // here, or the widgets would live on into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gDatabasePath.clear();
        gConfirmExit = false;
        clearCanUsage();
    }

    QString file(const QString& name) const { return env.programFolder.filePath(name); }
    // Joins the rows with commas, so that a result of several rows can be compared as one text,
    // such as "Default Room,Hall".
    static QString stored(const QString& path, const char* sql) {
        return queryRows(path, QString::fromUtf8(sql)).join(QLatin1Char(','));
    }

    // Declared first, so it is made before the other members and destroyed after them; the
    // constructor's body already needs its program folder.
    LinkTestEnvironment env;
    RecordingFileDialogs dialogs;
    // Grows by one entry for each call of the hook, so its size tells how often the main window
    // was reloaded. Tests with several rounds clear it themselves or expect it to stay empty
    // throughout.
    QList<Reload> reloads;
};

// Opening a project.

TEST_F(ProjectFilesTest, OpenAsksForAnExistingProjectFileAndCancelChangesNothing) {
    const QString before = sqliteDump(gDatabasePath);
    dialogs.cancel();

    runLoadData();

    ASSERT_EQ(dialogs.shown().size(), 1);
    const FileDialogRequest& request = dialogs.shown().constFirst();
    EXPECT_EQ(request.kind, FileDialogKind::Open);
    EXPECT_EQ(request.filter, "Kivo Database Files (*.kvd)");
    // The dialog starts in the folder of the open project, not in the program folder above it.
    EXPECT_EQ(request.folder, file(QStringLiteral("Data")));
    EXPECT_TRUE(request.fileMustExist);
    EXPECT_EQ(gDatabasePath, file(QStringLiteral("Data/lights.mdb")));
    EXPECT_TRUE(reloads.isEmpty());
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_TRUE(gConfirmExit);
    EXPECT_EQ(gCommPortNumber, kPortInUse);
    // A cancelled dialog must leave the other windows alone, so they may be closed only after a
    // file has been chosen.
    EXPECT_NE(WindowRegistry::byName(QStringLiteral("Channel")), nullptr);
    EXPECT_EQ(sqliteDump(gDatabasePath), before);
}

TEST_F(ProjectFilesTest, AnOlderProjectIsUpgradedBeforeTheOneReloadAndTakesTheComPortInUse) {
    const QString older = file(QStringLiteral("older.kvd"));
    loadFixture(older, QStringLiteral("older_release.sql"));
    gUidInUse[100] = true;  // a mark of the project being left
    dialogs.choose(older);

    runLoadData();

    // ASSERT and not EXPECT, because the lines below read the first entry, which an empty list
    // does not have.
    ASSERT_EQ(reloads.size(), 1);
    EXPECT_EQ(reloads[0].path, older);
    // Counted inside the hook, so 25 means that the missing tables had been added by the time of
    // the reload.
    EXPECT_EQ(reloads[0].openedTables, "25");
    EXPECT_FALSE(reloads[0].confirmExit);
    EXPECT_FALSE(reloads[0].windows.contains("Channel"));
    EXPECT_TRUE(reloads[0].windows.contains("Tools"));
    EXPECT_EQ(reloads[0].waitingMessage, "Load Datafile|Please wait while the application initialises.");
    EXPECT_EQ(reloads[0].clipped, QStringList());
    EXPECT_TRUE(gConfirmExit);
    // The load window is deleted later rather than at once, so the pending deletions are delivered
    // before the registry is asked about it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(WindowRegistry::byName(QStringLiteral("LoadData")), nullptr);
    EXPECT_EQ(gDatabasePath, older);
    EXPECT_TRUE(env.messages.shown().isEmpty());
    // The Communication window is bound to the opened project and holds the port in use.
    EXPECT_EQ(stored(older, "SELECT commport FROM Config"), QString::number(kPortInUse));
    EXPECT_EQ(WindowRegistry::instance<OptionsWindow>()->commPortNumber(), kPortInUse);
    // The wired-bus usage and the room names are those of the opened project.
    EXPECT_TRUE(gUidInUse[17]);
    // Entry 100 was set by hand and is not part of the opened project. Its being clear shows that
    // the usage was reset before it was read anew, not added to what was there.
    EXPECT_FALSE(gUidInUse[100]);
    EXPECT_EQ(gRoomNames[4], "Lounge");
    EXPECT_FALSE(gRoomPresent[9]);
}

// Opening a project that holds an index reads it for damage once: the schema check that follows the
// file's test does not read it all again.
TEST_F(ProjectFilesTest, OpeningAProjectChecksItForDamageOnce) {
    const QString project = file(QStringLiteral("indexed.kvd"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), project));
    // QFile::copy also copies the permissions, and the factory file may be read-only in the source
    // tree. The script below needs to write.
    QFile::setPermissions(project, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    runSqliteScript(project, QStringLiteral("INSERT INTO Rooms (RoomNumber, RoomName) VALUES (5, 'Hall');"
                                            "CREATE INDEX rooms_by_name ON Rooms (RoomName);"));
    QStringList checked;
    // The watch is handed over by address and lives on this stack frame, so it is taken out again
    // right after the run, before any check can leave the test.
    const DamageCheckWatch watch{[&](const QString& path) { checked.append(path); }, {}};
    setDamageCheckWatch(&watch);
    dialogs.choose(project);

    runLoadData();
    setDamageCheckWatch(nullptr);

    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(gDatabasePath, project);
    // Compares the whole list: a second full reading would add the same path once more and fail
    // here.
    EXPECT_EQ(checked, QStringList{project});
}

TEST_F(ProjectFilesTest, OpeningTheOpenProjectChecksAndReloadsIt) {
    dialogs.choose(gDatabasePath);
    runLoadData();
    // Choosing the file that is already open is not passed over as nothing to do: it goes through
    // one reload like any other project.
    ASSERT_EQ(reloads.size(), 1);
    EXPECT_EQ(reloads[0].path, file(QStringLiteral("Data/lights.mdb")));
    EXPECT_EQ(gRoomNames[9], "Old project");
}

TEST_F(ProjectFilesTest, AFileThatIsNoProjectKeepsTheOpenProjectAndSaysWhy) {
    const QString kDataFileError = QStringLiteral("Data file error.");
    const QString kNotAFile = QStringLiteral(
        "Data File Error: 75\r\nPath/File access error: not a regular file\r\n"
        "Data file: '<path>'");
    const QString kNoTable =
        QStringLiteral("Data File Error: the project has no table '%1'\r\nData file: '<path>'");
    // The loop looks at the script first and then at the kind; content is used only when both are
    // null. A null kind also means that the file's bytes can be read back.
    struct Case {
        QString name;        // in the program folder, or a full path
        QByteArray content;  // written as is when there is neither a script nor a kind
        const char* script;  // an SQL script that makes the file
        const char* kind;    // "pipe" or "folder": made as that
        QString message;     // "<path>" stands for the chosen file's full path
        QString title;
    };
    const QString corrupt = QStringLiteral("Database file corrupt.\r\nData file: '<path>'");
    const QString otherShape =
        QStringLiteral("Data File Error: the project's table '%1' has no column '%2'\r\nData file: '<path>'");
    const QString fileProblem = QStringLiteral("File Problem");
    // Where several tables are missing, the message names one: other.kvd lacks Profiles and Rooms,
    // and Profiles is named. The empty file counts as corrupt, although SQLite itself would open
    // it as a database without tables. Titles differ too: a file that is no database at all is a
    // "File Problem", while the others give "Data file error.".
    const QList<Case> cases = {
        {"text.kvd", "Rooms and channels\r\n", nullptr, nullptr, corrupt, fileProblem},
        {"garbage.kvd", QByteArray("SQLite format 3", 16) + QByteArray(4080, '\xff'), nullptr, nullptr,
         corrupt, fileProblem},
        {"other.kvd",
         {},
         "CREATE TABLE Config (commport INTEGER); CREATE TABLE notes (text TEXT);",
         nullptr,
         kNoTable.arg(QStringLiteral("Profiles")),
         kDataFileError},
        {"no-config.kvd",
         {},
         "CREATE TABLE Profiles (data TEXT); CREATE TABLE Rooms (RoomNumber INTEGER);",
         nullptr,
         kNoTable.arg(QStringLiteral("Config")),
         kDataFileError},
        {"no-rooms.kvd",
         {},
         "CREATE TABLE Config (commport INTEGER); CREATE TABLE Profiles (data TEXT);",
         nullptr,
         kNoTable.arg(QStringLiteral("Rooms")),
         kDataFileError},
        {"empty.kvd", {}, nullptr, nullptr, corrupt, fileProblem},
        // The tables every project holds, of another shape: the check would only add its columns.
        {"other-config.kvd",
         {},
         "CREATE TABLE Config (x BLOB); INSERT INTO Config VALUES (x'00');"
         "CREATE TABLE Profiles (\"Profile Name\" TEXT, data TEXT); CREATE TABLE Rooms (RoomNumber INTEGER);",
         nullptr,
         otherShape.arg(QStringLiteral("Config"), QStringLiteral("commport")),
         kDataFileError},
        {"other-rooms.kvd",
         {},
         "CREATE TABLE Config (commport INTEGER, config2 INTEGER, config3 INTEGER, config4 TEXT, HouseId "
         "INTEGER, Room INTEGER); CREATE TABLE Profiles (\"Profile Name\" TEXT, data TEXT);"
         "CREATE TABLE Rooms (a, b); INSERT INTO Rooms VALUES (1, 2);",
         nullptr,
         otherShape.arg(QStringLiteral("Rooms"), QStringLiteral("RoomNumber")),
         kDataFileError},
        // The engine reads it, but its Groups page is damaged: writing into it would damage it further.
        {"damaged.kvd", fileBytes(QStringLiteral(KESTAL_DATABASE_FIXTURES "/damaged_groups_page.kvd")),
         nullptr, nullptr,
         QStringLiteral("Data File Error: database disk image is malformed: On tree page 25 cell 1: Offset "
                        "272 out of range 397..508\r\nData file: '<path>'"),
         kDataFileError},
        // The engine reads the file but not its schema: a virtual table of a module it does not have. The
        // engine's reason is said, as at the start.
        {"unknown-module.kvd",
         {},
         "CREATE TABLE Config (commport INTEGER); PRAGMA writable_schema = ON; INSERT INTO sqlite_master "
         "VALUES ('table', 'v', 'v', 0, 'CREATE VIRTUAL TABLE v USING nosuchmodule(a)');",
         nullptr,
         QStringLiteral("Data File Error: no such module: nosuchmodule\r\nData file: '<path>'"),
         kDataFileError},
        {"pipe.kvd", {}, nullptr, "pipe", kNotAFile, kDataFileError},
        {"folder.kvd",
         {},
         nullptr,
         "folder",
         QStringLiteral("Data File Error: 75\r\nPath/File access error: a folder, not a file\r\n"
                        "Data file: '<path>'"),
         kDataFileError},
        {"/dev/null", {}, nullptr, "device", kNotAFile, kDataFileError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // A name that begins with a slash is used as it stands, which leaves /dev/null where it
        // is; the rest go into the program folder.
        const QString chosen = c.name.startsWith(u'/') ? c.name : file(c.name);
        // A null kind becomes an empty string here, which the branches below take as an ordinary
        // file.
        const QString kind = QString::fromLatin1(c.kind);
        if (c.script) {
            runSqliteScript(chosen, QString::fromUtf8(c.script));
        } else if (kind == QLatin1String("pipe")) {
            // Opening a pipe for reading waits until someone opens it for writing. Nobody does
            // here, so the program has to refuse it by its file type before opening it, or the
            // test would hang.
            ASSERT_EQ(::mkfifo(QFile::encodeName(chosen).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            ASSERT_TRUE(QDir().mkpath(chosen));
        } else if (kind.isEmpty()) {
            // The file object ends with this branch, which writes its buffer out before the bytes
            // are read back below. For empty.kvd nothing is written, and opening alone makes the
            // file.
            QFile out(chosen);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.content);
        }
        // Reading the pipe back would wait in the same way, and a folder has no bytes to compare,
        // so only ordinary files are compared before and after.
        const bool readable = kind.isEmpty();
        const QByteArray chosenBefore = readable ? fileBytes(chosen) : QByteArray();
        const QByteArray projectBefore = fileBytes(gDatabasePath);
        // Messages gather over the whole test, so they are cleared for each case, and the count of
        // one below is this case's own.
        env.messages.clear();
        dialogs.choose(chosen);

        runLoadData();

        ASSERT_EQ(env.messages.shown().size(), 1);
        // replace changes the string it is called on, so it works on a copy of the case's message.
        EXPECT_EQ(env.messages.shown()[0].text, QString(c.message).replace(QStringLiteral("<path>"), chosen));
        EXPECT_EQ(env.messages.shown()[0].title, c.title);
        EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
        if (readable)
            EXPECT_EQ(fileBytes(chosen), chosenBefore);
        EXPECT_EQ(fileBytes(gDatabasePath), projectBefore);
        EXPECT_EQ(gDatabasePath, file(QStringLiteral("Data/lights.mdb")));
        // The list is not cleared between cases, so this also holds for the cases before. They can
        // share one fixture because a refusal leaves the open project and its windows as they
        // were.
        EXPECT_TRUE(reloads.isEmpty());
        EXPECT_TRUE(gConfirmExit);
        EXPECT_NE(WindowRegistry::byName(QStringLiteral("Channel")), nullptr);
    }
}

TEST_F(ProjectFilesTest, AProjectThatCannotBeBroughtUpToDateIsRefusedWithTheEnginesMessage) {
    // Without usable input modules the check must create the table or write its default row, which
    // these files refuse.
    const QString older = file(QStringLiteral("older.kvd"));
    loadFixture(older, QStringLiteral("older_release.sql"));
    // Leaves the table but takes its rows, so this file needs the default row written, while the
    // factory-only one below needs the table itself.
    runSqliteScript(older, QStringLiteral("DELETE FROM voltFreePIR;"));
    const QString factoryOnly = file(QStringLiteral("factory-only.kvd"));
    ASSERT_TRUE(createFactoryTables(factoryOnly));
    for (const QString& chosen : {older, factoryOnly}) {
        SCOPED_TRACE(chosen.toStdString());
        // Comes after the script and the making of the tables, which have to write, and before the
        // bytes are taken for comparison.
        makeUnwritable(chosen);
        const QByteArray chosenBefore = fileBytes(chosen);
        env.messages.clear();
        dialogs.choose(chosen);

        runLoadData();

        ASSERT_EQ(env.messages.shown().size(), 1);
        EXPECT_EQ(env.messages.shown()[0].text,
                  QStringLiteral("The project file '%1' is read-only: changes cannot be saved.\r\nIt must be "
                                 "brought up to date before it can be opened.")
                      .arg(chosen));
        EXPECT_EQ(env.messages.shown()[0].title, "Data file error.");
        EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
        EXPECT_EQ(fileBytes(chosen), chosenBefore);
        EXPECT_EQ(gDatabasePath, file(QStringLiteral("Data/lights.mdb")));
        EXPECT_TRUE(reloads.isEmpty());
        EXPECT_TRUE(gConfirmExit);
        EXPECT_NE(WindowRegistry::byName(QStringLiteral("Channel")), nullptr);
    }
}

// An upgrade the engine refuses for another reason than a read-only file is refused with the engine's
// words and the file's path, as every other refusal of a project, and the project stays as it was.
TEST_F(ProjectFilesTest, AProjectWhoseUpgradeTheEngineRefusesIsRefusedNamingIt) {
    const QString refusing = file(QStringLiteral("refusing.kvd"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), refusing));
    // The check must write the input-module table's default row, which this file refuses.
    runSqliteScript(refusing, QStringLiteral("DELETE FROM voltFreePIR; CREATE TRIGGER refuse_inputs BEFORE "
                                             "INSERT ON voltFreePIR BEGIN SELECT RAISE(ABORT, 'input module "
                                             "refused'); END;"));
    // Equal bytes afterwards mean that whatever the check had done before the refused insert was
    // undone as well.
    const QByteArray before = fileBytes(refusing);
    dialogs.choose(refusing);

    runLoadData();

    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text,
              QStringLiteral("Data File Error: input module refused\r\nData file: '%1'").arg(refusing));
    EXPECT_EQ(env.messages.shown()[0].title, "Data file error.");
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
    EXPECT_EQ(fileBytes(refusing), before);
    EXPECT_EQ(gDatabasePath, file(QStringLiteral("Data/lights.mdb")));
    EXPECT_TRUE(reloads.isEmpty());
}

// The tables the windows and the schema check find rows in by their row id, and whose number and text
// columns they tell apart by their declared types, refused when they are of another shape than the
// program's: the file named, the offending table too, and not a byte of it changed.
TEST_F(ProjectFilesTest, AProjectTableOfAnotherShapeThanTheProgramsIsRefusedNamingFileAndTable) {
    // Rooms made anew with the columns of the oldest project; `roomName` is its name column's type, `key`
    // a key of the table, `options` what follows its columns.
    const auto rooms = [](const char* roomName, const char* key = "", const char* options = "") {
        // The key goes inside the brackets, so it brings its own leading comma; the options follow
        // the closing bracket. With the key ", PRIMARY KEY (RoomNumber)" and the options " WITHOUT
        // ROWID" the statement ends in "VARCHAR(50), PRIMARY KEY (RoomNumber)) WITHOUT ROWID;". An
        // empty type leaves "RoomName ," which SQLite accepts as a column without a type.
        return QStringLiteral(
                   "DROP TABLE Rooms; CREATE TABLE Rooms (RoomNumber INTEGER, RoomName %1, PowerUp "
                   "VARCHAR(16), comment VARCHAR(64), Options VARCHAR(255), dimvals1 VARCHAR(16), "
                   "Channel1Description VARCHAR(50)%2)%3;")
                   .arg(QLatin1String(roomName), QLatin1String(key), QLatin1String(options)) +
               QString::fromLatin1(kTwoRooms);
    };
    const QString twoRooms = QString::fromLatin1(kTwoRooms);
    // Ends in a space, so that each case adds just what is wrong with the table. The data file
    // line is added in the loop, as it is the same for all.
    const QString table = QStringLiteral("Data File Error: the project's table '%1' ");
    struct Case {
        const char* name;
        QString script;  // run on a copy of the factory project
        QString message;
    };
    const QList<Case> cases = {
        {"rowid column",
         twoRooms + QStringLiteral("ALTER TABLE Rooms ADD COLUMN rowid INTEGER; UPDATE Rooms SET rowid = 4;"),
         table.arg(QStringLiteral("Rooms")) +
             QStringLiteral(
                 "has a column named 'rowid', the name of the row id the program finds its rows by")},
        {"_rowid_ column of another case",
         QStringLiteral("ALTER TABLE Profiles ADD COLUMN \"_ROWID_\" VARCHAR(8);"),
         table.arg(QStringLiteral("Profiles")) +
             QStringLiteral("has a column named '_ROWID_', the name of the "
                            "row id the program finds its rows by")},
        {"oid column of a table the check makes",
         QStringLiteral("ALTER TABLE InfraRed ADD COLUMN oid INTEGER;"),
         table.arg(QStringLiteral("InfraRed")) +
             QStringLiteral(
                 "has a column named 'oid', the name of the row id the program finds its rows by")},
        {"generated rowid column",
         QStringLiteral("ALTER TABLE KVHH_Audio ADD COLUMN RowId AS (ZoneStatus) VIRTUAL;"),
         table.arg(QStringLiteral("KVHH_Audio")) +
             QStringLiteral(
                 "has a column named 'rowid', the name of the row id the program finds its rows by")},
        {"Rooms WITHOUT ROWID", rooms("VARCHAR(50)", ", PRIMARY KEY (RoomNumber)", " WITHOUT ROWID"),
         table.arg(QStringLiteral("Rooms")) +
             QStringLiteral("was made WITHOUT ROWID: the program finds its rows by their row id")},
        {"Groups WITHOUT ROWID",
         QStringLiteral("DROP TABLE Groups; CREATE TABLE Groups (groupNumber INTEGER PRIMARY KEY, groupFlags "
                        "INTEGER) WITHOUT ROWID;"),
         table.arg(QStringLiteral("Groups")) +
             QStringLiteral("was made WITHOUT ROWID: the program finds its rows by their row id")},
        {"INTEGER room names", rooms("INTEGER"),
         table.arg(QStringLiteral("Rooms")) +
             QStringLiteral("declares column 'RoomName' as INTEGER, where the program keeps VARCHAR(50)")},
        {"room names of no type", rooms(""),
         table.arg(QStringLiteral("Rooms")) +
             QStringLiteral("declares column 'RoomName' as no type, where the program keeps VARCHAR(50)")},
        {"group numbers as text",
         QStringLiteral(
             "DROP TABLE Groups; CREATE TABLE Groups (groupNumber VARCHAR(16), groupFlags INTEGER);"),
         table.arg(QStringLiteral("Groups")) +
             QStringLiteral("declares column 'groupNumber' as VARCHAR(16), where the program keeps INTEGER")},
        {"mismatched index", QString::fromLatin1(kMismatchedRoomsIndex),
         QStringLiteral("Data File Error: database disk image is malformed: row 1 missing from index "
                        "rooms_by_number")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name also names the file, so each case has a fresh file and QFile::copy,
        // which does not overwrite, can succeed.
        const QString chosen = file(QString::fromLatin1(c.name) + QStringLiteral(".kvd"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), chosen));
        QFile::setPermissions(chosen, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        runSqliteScript(chosen, c.script);
        const QByteArray chosenBefore = fileBytes(chosen);
        const QByteArray projectBefore = fileBytes(gDatabasePath);
        env.messages.clear();
        dialogs.choose(chosen);

        runLoadData();

        EXPECT_EQ(env.messages.texts(),
                  QStringList{c.message + QStringLiteral("\r\nData file: '%1'").arg(chosen)});
        // value(0) gives a default message when none was shown, so that this line fails as a check
        // instead of reading past the end of the list.
        EXPECT_EQ(env.messages.shown().value(0).title, "Data file error.");
        EXPECT_EQ(env.messages.shown().value(0).icon, MessageIcon::Critical);
        EXPECT_EQ(fileBytes(chosen), chosenBefore);
        EXPECT_EQ(fileBytes(gDatabasePath), projectBefore);
        EXPECT_EQ(gDatabasePath, file(QStringLiteral("Data/lights.mdb")));
        EXPECT_TRUE(reloads.isEmpty());
    }
}

// What the shape check lets through: a sound index of the user's on a table of the program's (the full
// check compares it and finds it sound), a table of the user's own of any shape, and a yes/no column
// declared as a whole number. (The older release's project, with its index, opens as before above.)
TEST_F(ProjectFilesTest, ASoundIndexATableOfTheUsersOwnAndAWholeNumberYesNoColumnOpen) {
    const QString project = file(QStringLiteral("indexed.kvd"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), project));
    QFile::setPermissions(project, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The notes table has both things that are refused in the program's own tables above: columns
    // named like the row id and WITHOUT ROWID. MapData is made anew with Active as INTEGER, the
    // whole-number form of a yes/no column.
    runSqliteScript(
        project,
        QStringLiteral("INSERT INTO Rooms (RoomNumber, RoomName) VALUES (5, 'Hall');"
                       "CREATE INDEX rooms_by_name ON Rooms (RoomName);"
                       "CREATE TABLE notes (rowid TEXT, oid TEXT, PRIMARY KEY (rowid)) WITHOUT ROWID;"
                       "DROP TABLE MapData; CREATE TABLE MapData (\"Index\" INTEGER, Active INTEGER);"));
    dialogs.choose(project);

    runLoadData();

    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(reloads.size(), 1);
    EXPECT_EQ(gDatabasePath, project);
    // The factory's own room is still there beside the added one, and sorting by name fixes their
    // order.
    EXPECT_EQ(stored(project, "SELECT RoomName FROM Rooms ORDER BY RoomName"), "Default Room,Hall");
}

// A current project the user may not change opens, and is said to be read-only once, naming it.
TEST_F(ProjectFilesTest, ACurrentProjectThatCannotBeChangedOpensAndIsSaidToBeReadOnly) {
    const QString current = file(QStringLiteral("current.kvd"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), current));
    makeUnwritable(current);
    const QByteArray before = fileBytes(current);
    dialogs.choose(current);

    runLoadData();

    // One message and not two: the check on opening and the reload must not both say it.
    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text,
              QStringLiteral("The project file '%1' is read-only: changes cannot be saved.").arg(current));
    EXPECT_EQ(env.messages.shown()[0].title, "Read-Only Project");
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(gDatabasePath, current);
    ASSERT_EQ(reloads.size(), 1);
    EXPECT_EQ(fileBytes(current), before);
}

// Saving a project.

class SaveDataTest : public ProjectFilesTest {
  protected:
    // Runs after the base constructor, so the project is already open when the window is made.
    // Going through the registry makes it one of the loaded windows, which the reload records and
    // the base destructor unloads.
    SaveDataTest() {
        window = WindowRegistry::instance<SaveDataWindow>();
        window->show();
    }
    // The object name carries the index: Command1_0 saves a copy and Command1_1 saves and edits.
    QPushButton* button(int index) const {
        return window->findChild<QPushButton*>(QStringLiteral("Command1_%1").arg(index));
    }
    QLabel* label(const char* name) const { return window->findChild<QLabel*>(QString::fromUtf8(name)); }
    // Pass true where the save was given up before any copying began, and false once it reached
    // the reload, after which the window is put away. The controls must be back in either case, as
    // the same window is shown again for the next save.
    void expectWindowReadyForAnotherTry(bool visible) const {
        EXPECT_EQ(window->isVisible(), visible);
        EXPECT_TRUE(window->isEnabled());
        // Asks isHidden and not isVisible: a child of a hidden window is never visible, even when
        // it was not hidden itself, and this check also runs with the window put away.
        EXPECT_FALSE(button(0)->isHidden());
        EXPECT_FALSE(button(1)->isHidden());
        EXPECT_TRUE(label("Label3")->isHidden());
    }

    // Not owned here; the registry hands it out and the base destructor unloads it.
    SaveDataWindow* window = nullptr;
};

TEST_F(SaveDataTest, WindowOffersTheTwoWaysOfSaving) {
    EXPECT_EQ(window->objectName(), "SaveData");
    EXPECT_EQ(window->windowTitle(), "Save Database");
    EXPECT_EQ(button(0)->text(), "Save a Copy");
    EXPECT_EQ(button(0)->toolTip(), "Save a copy of the current file and continue to edit the current file");
    EXPECT_EQ(button(1)->text(), "Save and edit");
    EXPECT_EQ(button(1)->toolTip(), "save the current file to a new name and edit the new file");
    EXPECT_EQ(label("Label1")->text(),
              "Save a copy of the current database and continue to edit the current database.");
    EXPECT_EQ(label("Label2")->text(),
              "Save a copy of the current databse and open the new database for editing");
    EXPECT_EQ(label("Label3")->text(), "Please wait while the application initializes.");
    expectWindowReadyForAnotherTry(true);
    // The captions are measured as laid out, so the window has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(test::clippedTexts(window), QStringList());
}

TEST_F(SaveDataTest, SaveACopyWritesTheSameProjectAndGoesOnWithTheOpenOne) {
    const QString open = gDatabasePath;
    dialogs.choose(file(QStringLiteral("copy.kvd")));
    bool waitNoticeShown = false;
    // Replaces the fixture's recorder, because the wait notice can be seen only while the reload
    // runs: by the end of the click the label is hidden and the buttons are back. The table count
    // and the notice of the load window do not matter here and are left empty.
    linkHooks().reloadMainWindow = [&] {
        waitNoticeShown = !label("Label3")->isHidden() && !window->isEnabled() && button(0)->isHidden();
        reloads.append({gDatabasePath, gConfirmExit, test::loadedWindowNames(), {}, {}});
    };

    QTest::mouseClick(button(0), Qt::LeftButton);

    ASSERT_EQ(dialogs.shown().size(), 1);
    const FileDialogRequest& request = dialogs.shown().constFirst();
    EXPECT_EQ(request.kind, FileDialogKind::Save);
    EXPECT_EQ(request.filter, "KIVO Database Files (*.kvd)");
    EXPECT_TRUE(request.suffixFromFilter);
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_EQ(sqliteDump(file(QStringLiteral("copy.kvd"))), sqliteDump(open));
    // The copy holds the reception password's hash.
    EXPECT_TRUE(isReadableByOwnerOnly(file(QStringLiteral("copy.kvd"))));
    EXPECT_EQ(gDatabasePath, open);
    ASSERT_EQ(reloads.size(), 1);
    EXPECT_TRUE(waitNoticeShown);
    EXPECT_FALSE(reloads[0].confirmExit);
    // Just the save window is left: unlike an opening, a save closes Tools as well as Channel.
    EXPECT_EQ(reloads[0].windows, (QStringList{"SaveData"}));
    EXPECT_TRUE(gConfirmExit);
    EXPECT_TRUE(env.messages.shown().isEmpty());
    expectWindowReadyForAnotherTry(false);
}

TEST_F(SaveDataTest, SaveAndEditSwitchesToTheCopy) {
    struct Case {
        const char* typed;
        const char* saved;
    };
    // A name without an extension gets .kvd; one that has it in capitals is kept as typed and is
    // not given a second one.
    for (const Case& c :
         {Case{"new", "new.kvd"}, Case{"edit.kvd", "edit.kvd"}, Case{"upper.KVD", "upper.KVD"}}) {
        SCOPED_TRACE(c.typed);
        // Each round starts from the copy made by the round before: edit.kvd is copied from
        // new.kvd, and upper.KVD from edit.kvd.
        const QString open = gDatabasePath;
        reloads.clear();
        // A finished save puts the window away, so it is shown again for the next round.
        window->show();
        dialogs.choose(file(QString::fromUtf8(c.typed)));

        window->command1Click(SaveDataWindow::kSaveAndEdit);

        const QString saved = file(QString::fromUtf8(c.saved));
        EXPECT_EQ(gDatabasePath, saved);
        EXPECT_EQ(sqliteDump(saved), sqliteDump(open));
        ASSERT_EQ(reloads.size(), 1);
        EXPECT_EQ(reloads[0].path, saved);
    }
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(SaveDataTest, AnotherExtensionIsRefusedAndNothingIsCopied) {
    // The chosen file is the open project itself, so a copy begun in spite of its extension would
    // show in the bytes compared below.
    dialogs.choose(file(QStringLiteral("Data/lights.mdb")));
    const QByteArray before = fileBytes(gDatabasePath);

    window->command1Click(SaveDataWindow::kSaveCopy);

    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text, "Please don't specify the extension for the filename.");
    EXPECT_EQ(env.messages.shown()[0].title, "Wrong Extension");
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
    EXPECT_EQ(fileBytes(gDatabasePath), before);
    EXPECT_TRUE(reloads.isEmpty());
    EXPECT_TRUE(gConfirmExit);
    EXPECT_NE(WindowRegistry::byName(QStringLiteral("Channel")), nullptr);
    // The window stays on screen, as the extension is checked before anything is closed or copied.
    expectWindowReadyForAnotherTry(true);
}

TEST_F(SaveDataTest, ADialogFailureIsReportedAndChangesNothing) {
    dialogs.fail(QStringLiteral("The dialog could not be shown"));

    window->command1Click(SaveDataWindow::kSaveAndEdit);

    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text, "Problem copying databases:\rThe dialog could not be shown");
    EXPECT_EQ(env.messages.shown()[0].title, "File Trouble");
    EXPECT_TRUE(reloads.isEmpty());
    expectWindowReadyForAnotherTry(true);
}

TEST_F(SaveDataTest, AFailedCopyIsReportedAndSaveAndEditStaysOnTheOpenProject) {
    const QString open = gDatabasePath;
    // The folder "gone" does not exist. That is found out only by the copying itself, after the
    // dialog has closed, so unlike a wrong extension this failure goes on to the reload.
    dialogs.choose(file(QStringLiteral("gone/copy.kvd")));

    window->command1Click(SaveDataWindow::kSaveAndEdit);

    ASSERT_EQ(env.messages.shown().size(), 1);
    EXPECT_EQ(env.messages.shown()[0].text,
              QStringLiteral("Problem copying databases:\rPath not found\rData file: '%1'")
                  .arg(file(QStringLiteral("gone/copy.kvd"))));
    EXPECT_EQ(env.messages.shown()[0].title, "File Trouble");
    EXPECT_EQ(env.messages.shown()[0].icon, MessageIcon::Critical);
    EXPECT_EQ(gDatabasePath, open);
    // A failed copy still ends in one reload, with the path unchanged: the copy's name must not
    // become the open project before the copy is whole.
    ASSERT_EQ(reloads.size(), 1);
    EXPECT_EQ(reloads[0].path, open);
    EXPECT_TRUE(gConfirmExit);
    expectWindowReadyForAnotherTry(false);
}

// The folder's sync refused after the copy took its name: the copy is whole and Save and edit goes on
// with it; the words say that it is written and only its lasting through a power loss is not assured.
TEST_F(SaveDataTest, ACopyWhoseFolderSyncIsRefusedIsSaidToBeWrittenButNotAssured) {
    const QString open = gDatabasePath;
    QDir(env.programFolder.path()).mkpath(QStringLiteral("Copies"));
    const QString target = file(QStringLiteral("Copies/copy.kvd"));
    dialogs.choose(target);
    {
        // The engine syncs the folder first as it makes the copy's journal, and takes no refusal of that;
        // the second sync is the one after the rename.
        const FailingSync disk({RefusedCall::Sync, 2, EIO}, file(QStringLiteral("Copies")), kTheFolderItself);
        QTest::mouseClick(button(1), Qt::LeftButton);
        // Shows that a second sync of the folder took place and was refused. If the number of
        // syncs changes, this line tells so apart from a wrong message.
        EXPECT_TRUE(disk.refused());
    }
    EXPECT_EQ(
        env.messages.texts(),
        QStringList{QStringLiteral("The file %1 is written, but its safety on a power loss is not "
                                   "assured: the system refused to sync its folder (Input/output error).")
                        .arg(target)});
    ASSERT_FALSE(env.messages.shown().isEmpty());
    EXPECT_EQ(env.messages.shown().constLast().icon, MessageIcon::Exclamation);
    EXPECT_EQ(sqliteDump(target), sqliteDump(open));
    EXPECT_EQ(gDatabasePath, target);
    // The listing includes hidden files, so it also shows that neither the partial copy nor its
    // journal is left under its dot name.
    EXPECT_EQ(QDir(file(QStringLiteral("Copies"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("copy.kvd")});
}

// Save a Copy to a disk that refuses it (a file-size limit, which once ended the program by SIGXFSZ, a
// full or a read-only filesystem): it says which file and why, the file there stays whole, and no part of
// the copy or its journal is left beside it.
TEST_F(SaveDataTest, ACopyTheDiskRefusesSaysWhyAndLeavesNoPartOfIt) {
    const QString open = gDatabasePath;
    const QByteArray openBefore = fileBytes(open);
    const QByteArray old = "an older copy";
    // Saves a copy to the target, expects it to fail with the given reason, and compares the
    // target's folder before and after, hidden files included. It can be called again and again,
    // as it clears the messages and shows the window that the last save put away.
    const auto saveACopy = [&](const QString& target, const QString& why) {
        const QStringList before =
            QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden);
        env.messages.clear();
        window->show();
        dialogs.choose(target);
        QTest::mouseClick(button(0), Qt::LeftButton);
        EXPECT_EQ(
            env.messages.texts(),
            QStringList{QStringLiteral("Problem copying databases:\r%1\rData file: '%2'").arg(why, target)});
        EXPECT_EQ(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden), before);
        EXPECT_EQ(gDatabasePath, open);
        EXPECT_EQ(fileBytes(open), openBefore);
    };

    const QString target = file(QStringLiteral("copy.kvd"));
    {
        QFile existing(target);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write(old);
    }
    {
        // 64 * 1024 is 65536 bytes, less than the project needs, so the copy fails part of the way
        // through its writing. The limit ends with this block, before the test goes on to other
        // files.
        const test::FileSizeLimit limit(64 * 1024);
        saveACopy(target, QStringLiteral("File too large"));
    }
    // The older copy survives because the new one is written under a name of its own and takes the
    // target's name only when it is whole.
    EXPECT_EQ(fileBytes(target), old);

    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only filesystem" : "full filesystem");
        test::SmallFilesystem disk(64 * 1024);
        // Not every machine lets a test make a filesystem. The skip leaves the whole test, but the
        // file-size case above has been checked by then.
        if (!disk.isReady())
            GTEST_SKIP() << disk.whyNot();
        if (readOnly)
            ASSERT_TRUE(disk.makeReadOnly());
        // The two reasons come from different places: the read-only one is the system's text, and
        // the full one is SQLite's.
        saveACopy(
            disk.filePath(QStringLiteral("copy.kvd")),
            readOnly ? QStringLiteral("Read-only file system") : QStringLiteral("database or disk is full"));
    }
}

TEST_F(SaveDataTest, AProjectTheEngineCannotReadIsReportedWithItsMessage) {
    // The database header is sound, what follows it is not.
    const QString damaged = file(QStringLiteral("Data/damaged.kvd"));
    QFile project(damaged);
    ASSERT_TRUE(project.open(QIODevice::WriteOnly));
    // The literal has 15 characters, and its closing zero byte is the 16th, as the SQLite header
    // requires. With the 4080 bytes after it the file is 4096 bytes long.
    project.write(QByteArray("SQLite format 3", 16) + QByteArray(4080, char(0xff)));
    project.close();
    // Set directly, because opening such a file through the load window would be refused, as in
    // the garbage.kvd case above.
    gDatabasePath = damaged;
    linkHooks().reloadMainWindow = [] {};  // the recording one reads the project
    const QString target = file(QStringLiteral("copy.kvd"));
    dialogs.choose(target);

    window->command1Click(SaveDataWindow::kSaveCopy);

    EXPECT_EQ(
        env.messages.texts(),
        QStringList{QStringLiteral("Problem copying databases:\rfile is not a database\rData file: '%1'")
                        .arg(target)});
    EXPECT_FALSE(QFileInfo::exists(target));
}

// An open project found damaged when it is saved (its index no longer matches its table) is not copied
// on: Save and Edit says why and keeps the file there and the project open.
TEST_F(SaveDataTest, AProjectWhoseIndexNoLongerMatchesItsTableIsNotCopied) {
    // The index was filled with the numbers 4 and 5, and its rewritten definition now speaks of
    // names, so a search for 'Lounge' finds no entry. The table was emptied first, which makes
    // Lounge row 1, the row named in the message below.
    runSqliteScript(gDatabasePath, QString::fromLatin1(kMismatchedRoomsIndex));
    const QString open = gDatabasePath;
    const QByteArray openBefore = fileBytes(open);
    const QString target = file(QStringLiteral("copy.kvd"));
    // A sound project already lies at the target, so the test can tell whether the refusal comes
    // before that file is replaced.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), target));
    const QByteArray targetBefore = fileBytes(target);
    const QStringList filesBefore = QDir(env.programFolder.path()).entryList(QDir::Files | QDir::Hidden);
    dialogs.choose(target);

    QTest::mouseClick(button(1), Qt::LeftButton);

    // The path in the message is that of the copy, although the damage is in the open project.
    EXPECT_EQ(
        env.messages.texts(),
        QStringList{QStringLiteral("Problem copying databases:\rdatabase disk image is malformed: row 1 "
                                   "missing from index rooms_by_number\rData file: '%1'")
                        .arg(target)});
    EXPECT_EQ(fileBytes(target), targetBefore);
    EXPECT_EQ(QDir(env.programFolder.path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
    EXPECT_EQ(fileBytes(open), openBefore);
    EXPECT_EQ(gDatabasePath, open);
}

TEST_F(SaveDataTest, SavingOntoTheOpenProjectLeavesItWhole) {
    const QString open = gDatabasePath;
    // The fixture's project ends in .mdb, which the save window refuses, so a copy with the .kvd
    // extension is made the open project first.
    const QString kvd = file(QStringLiteral("Data/project.kvd"));
    QFile::copy(open, kvd);
    gDatabasePath = kvd;
    const QByteArray before = fileBytes(kvd);
    dialogs.choose(kvd);

    window->command1Click(SaveDataWindow::kSaveAndEdit);

    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(gDatabasePath, kvd);
    EXPECT_EQ(fileBytes(kvd), before);
    // Saving onto itself goes through the whole sequence and reloads once, like a save to another
    // file.
    EXPECT_EQ(reloads.size(), 1);
}

}  // namespace
}  // namespace kestal::test

#include "project_files_test.moc"
