/*
 * Triggers the main window's new, open and save menu items and checks what each leaves behind:
 * database dumps, raw file bytes, loaded windows, message boxes and the globals gDatabasePath and
 * gConfirmExit. The fixture seeds the default database before it loads the main window, then loads
 * three more windows whose survival shows how far a command went. Answers for message boxes and
 * file dialogs are queued before trigger(), since the command has run by the time it returns.
 * Switching projects replaces the main window, so tests keep the old one in a QPointer and ask
 * mainWindow() again afterwards.
 */
#include "common/message_box.h"
#include "common/program_state.h"
#include "common/project_database.h"
#include "common/window_registry.h"
#include "database/database_test_support.h"
#include "database/save_data_window.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/options_window.h"
#include "main_window_fixture.h"
#include "support/failing_sync.h"
#include "support/stub_windows.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace kestal;
using namespace kestal::test;

namespace {

// Compared character for character with the box's text, double spaces included.
const QString kRevertQuestion =
    QStringLiteral("Revert all values to defaults.  You will loose all the current settings.  Are you sure?");

class ProjectCommandsTest : public test::MainWindowFixture {
  protected:
    // Seeded into the project in use, then looked for in the restored or opened one, to show that
    // the port is carried across.
    static constexpr int kPortInUse = 3;

    ProjectCommandsTest() {
        // Runs before the main window loads, so the window starts on these values. HouseId 7 and
        // the room 'Old' mark the project's own content: File > New must drop them to match the
        // factory dump, while a saved copy must still hold HouseId 7.
        test::runSqliteScript(defaultDatabase(),
                              QStringLiteral("UPDATE Config SET commport = %1, HouseId = 7;"
                                             "INSERT INTO Rooms (RoomNumber, RoomName) VALUES (9, 'Old');")
                                  .arg(kPortInUse));
        loadMainWindow();
        channel = WindowRegistry::instance<ChannelStub>();
        channel->show();
        tools = WindowRegistry::instance<ToolsStub>();
        options = WindowRegistry::instance<OptionsWindow>();
    }

    // The assertion leaves this helper alone: with a missing item the calling test is marked
    // failed but runs on.
    void trigger(const QString& item) {
        QAction* action = menuItem(item);
        ASSERT_NE(action, nullptr) << item.toStdString();
        action->trigger();
    }
    // The factory database with the COM port the program was using.
    QString factoryWithPort(int port) {
        const QString expected = programFile(QStringLiteral("expected.mdb"));
        // QFile::copy does not overwrite, so a second call in the same test would work on the
        // first call's copy.
        QFile::copy(factoryDatabase(), expected);
        // The copy takes over the factory file's permissions; without write access for the owner,
        // setting the port could fail.
        QFile::setPermissions(expected, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        setConfig(QStringLiteral("commport"), port, expected);
        return test::sqliteDump(expected);
    }
    // Still one of the program's windows (an unloaded one may wait to be deleted).
    static bool loaded(const QPointer<QWidget>& window) {
        // The QPointer is tested first because it turns null when the window is destroyed. False
        // therefore means either destroyed or no longer registered.
        return window && WindowRegistry::loadedWindows().contains(window.data());
    }
    // Empty when there is no main window, so a caption check fails instead of dereferencing null.
    QString caption() const { return mainWindow() ? mainWindow()->windowTitle() : QString(); }

    // QPointers, because the commands may destroy these windows while a test still holds them. New
    // and open are expected to unload channel and options but keep tools; saving and editing the
    // copy unloads tools as well.
    QPointer<QWidget> channel;
    QPointer<QWidget> tools;
    QPointer<QWidget> options;
};

TEST_F(ProjectCommandsTest, NewCancelledChangesNothing) {
    const QString before = test::sqliteDump(defaultDatabase());
    QPointer<MainWindow> window = mainWindow();
    env.messages.answers = {MessageAnswer::Cancel};
    trigger(QStringLiteral("mnuNew"));
    ASSERT_EQ(env.messages.shown().size(), 1);
    const MessageRequest& box = env.messages.shown().constFirst();
    EXPECT_EQ(box.text, kRevertQuestion);
    EXPECT_EQ(box.title, QStringLiteral("Warning"));
    EXPECT_EQ(box.buttons, MessageButtons::OkCancel);
    EXPECT_EQ(box.icon, MessageIcon::Exclamation);
    EXPECT_EQ(test::sqliteDump(defaultDatabase()), before);
    // The same main window and a channel window still loaded show that the question comes before
    // any window is let go.
    EXPECT_EQ(mainWindow(), window.data());
    EXPECT_TRUE(loaded(channel));
}

TEST_F(ProjectCommandsTest, NewRestoresTheFactoryDatabaseKeepingTheComPort) {
    QPointer<MainWindow> before = mainWindow();
    env.messages.answers = {MessageAnswer::Ok};
    trigger(QStringLiteral("mnuNew"));
    // Exactly one text: a restore that succeeds adds no box of its own after the question.
    EXPECT_EQ(env.messages.texts(), QStringList{kRevertQuestion});
    EXPECT_EQ(test::sqliteDump(defaultDatabase()), factoryWithPort(kPortInUse));
    EXPECT_EQ(gDatabasePath, defaultDatabase());

    // Only the data-file windows, the main window and the link window are left of those before.
    EXPECT_FALSE(loaded(channel));
    // "Options" still appears in the list of names below: that is a new instance, which the old
    // pointer does not match.
    EXPECT_FALSE(loaded(options));
    EXPECT_TRUE(loaded(tools));
    // The old window may already be destroyed, making before.data() null; the check holds either
    // way once a new window exists.
    EXPECT_NE(mainWindow(), before.data());
    // The new main window's boxes have the switch settings follow them, hidden.
    EXPECT_EQ(loadedWindowNames(), (QStringList{"Dilswitch", "KIVO", "Options", "SaveData", "Tools"}));
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_TRUE(mainWindow()->isVisible());
    EXPECT_EQ(caption(), QStringLiteral("Kivo"));
    EXPECT_TRUE(gConfirmExit);

    // The save window served as the notice to wait and is back to normal, hidden.
    auto* save = WindowRegistry::loaded<SaveDataWindow>();
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isVisible());
    EXPECT_TRUE(save->isEnabled());
    // isHidden() reads the widget's own flag. isVisible() would be false for each child here,
    // whatever its state, because the window around it is hidden.
    EXPECT_TRUE(save->findChild<QLabel*>(QStringLiteral("Label3"))->isHidden());
    EXPECT_FALSE(save->findChild<QPushButton*>(QStringLiteral("Command1_0"))->isHidden());
    EXPECT_FALSE(save->findChild<QPushButton*>(QStringLiteral("Command1_1"))->isHidden());
}

// Only the folder's sync refused, after the restored project took its name: File > New goes on with it,
// whole, and says only that its lasting through a power loss is not assured.
TEST_F(ProjectCommandsTest, NewWhoseFolderSyncIsRefusedGoesOnAndSaysItIsNotAssured) {
    // The first answer is for the revert question, the second for the notice about the sync.
    env.messages.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
    {
        // The engine syncs the folder first as it makes the copy's journal; the second is the one after
        // the rename.
        const FailingSync disk({RefusedCall::Sync, 2, EIO}, QFileInfo(defaultDatabase()).absolutePath(),
                               kTheFolderItself);
        trigger(QStringLiteral("mnuNew"));
        // Proves that the second folder sync was reached, so the notice checked below comes from
        // the refusal set up here.
        EXPECT_TRUE(disk.refused());
    }
    EXPECT_EQ(env.messages.texts(), (QStringList{kRevertQuestion, test::unassuredWords(defaultDatabase())}));
    ASSERT_EQ(env.messages.shown().size(), 2);
    EXPECT_EQ(env.messages.shown()[1].icon, MessageIcon::Exclamation);
    EXPECT_EQ(env.messages.shown()[1].title, QStringLiteral("File Trouble"));
    EXPECT_EQ(test::sqliteDump(defaultDatabase()), factoryWithPort(kPortInUse));
    EXPECT_EQ(gDatabasePath, defaultDatabase());
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_TRUE(mainWindow()->isVisible());
}

TEST_F(ProjectCommandsTest, NewWithAProjectFileOpenOpensTheRestoredDefaultAndLeavesTheFile) {
    const QString office = projectFile(QStringLiteral("Office.kvd"));
    setConfig(QStringLiteral("commport"), kPortInUse, office);
    // Set before the reload, because the new main window takes its project from this path, as the
    // caption below confirms.
    gDatabasePath = office;
    gConfirmExit = false;
    reloadMainWindow();
    gConfirmExit = true;
    ASSERT_EQ(caption(), QStringLiteral("KIVO (Office)"));
    // Taken after the reload, so anything written while loading is not counted against File > New.
    // Bytes, unlike a dump, would also show a rewrite with equal content.
    const QByteArray officeBytes = test::fileBytes(office);

    env.messages.answers = {MessageAnswer::Ok};
    trigger(QStringLiteral("mnuNew"));
    EXPECT_EQ(gDatabasePath, defaultDatabase());
    EXPECT_EQ(caption(), QStringLiteral("Kivo"));
    EXPECT_TRUE(gProjectName.isEmpty());
    EXPECT_EQ(test::sqliteDump(defaultDatabase()), factoryWithPort(kPortInUse));
    EXPECT_EQ(test::fileBytes(office), officeBytes);
}

TEST_F(ProjectCommandsTest, NewWithoutTheFactoryCopySaysSoAndStaysOnTheProject) {
    const QString before = test::sqliteDump(defaultDatabase());
    ASSERT_TRUE(QFile::remove(factoryDatabase()));
    env.messages.answers = {MessageAnswer::Ok};
    trigger(QStringLiteral("mnuNew"));
    ASSERT_EQ(env.messages.shown().size(), 2);
    const MessageRequest& box = env.messages.shown()[1];
    // The lines of this box are parted by a lone \r, those of the data file error by \r\n; the
    // comparison is exact.
    EXPECT_EQ(box.text, QStringLiteral(
                            "Problem copying databases:\rFile not found\rFactory copy: '%1'\rData file: '%2'")
                            .arg(factoryDatabase(), defaultDatabase()));
    EXPECT_EQ(box.title, QStringLiteral("File Trouble"));
    EXPECT_EQ(box.icon, MessageIcon::Critical);
    EXPECT_EQ(test::sqliteDump(defaultDatabase()), before);
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_TRUE(mainWindow()->isVisible());
    // The missing copy is noticed after the windows have been let go, whereas a damaged one is
    // refused with the channel window still loaded.
    EXPECT_FALSE(loaded(channel));
    EXPECT_TRUE(gConfirmExit);
}

// A damaged factory copy or project file (the engine still reads it) is refused before any window lets
// go of the open project, and neither file changes.
TEST_F(ProjectCommandsTest, NewAndOpenRefuseADamagedFileAndStayOnTheProject) {
    const QString damaged = programFile(QStringLiteral("Damaged.kvd"));
    const QString fixture = QStringLiteral(KESTAL_DATABASE_FIXTURES "/damaged_groups_page.kvd");
    // Removed first, because QFile::copy fails when the target exists. Both files come from one
    // fixture, so one damage text serves both cases.
    ASSERT_TRUE(QFile::remove(factoryDatabase()));
    ASSERT_TRUE(QFile::copy(fixture, factoryDatabase()));
    ASSERT_TRUE(QFile::copy(fixture, damaged));
    const QString damage = QStringLiteral(
        "database disk image is malformed: On tree page 25 cell 1: Offset 272 out of range 397..508");
    struct Case {
        const char* item;
        QString file;
    };
    for (const Case& c : {Case{"mnuNew", factoryDatabase()}, Case{"open", damaged}}) {
        SCOPED_TRACE(c.item);
        const QByteArray fileBefore = test::fileBytes(c.file);
        const QByteArray projectBefore = test::fileBytes(defaultDatabase());
        QPointer<MainWindow> window = mainWindow();
        env.messages.clear();
        env.messages.answers = {MessageAnswer::Ok};
        // Queued in both rounds though meant for open; clearing the answers at the end of the
        // round keeps a leftover from reaching the next one.
        dialogs.choose(damaged);

        trigger(QString::fromLatin1(c.item));

        ASSERT_FALSE(env.messages.shown().isEmpty());
        // File > New asks its question first, so the refusal is looked for in the last box rather
        // than at a fixed index.
        const MessageRequest& box = env.messages.shown().constLast();
        EXPECT_EQ(box.text, QStringLiteral("Data File Error: %1\r\nData file: '%2'").arg(damage, c.file));
        EXPECT_EQ(box.title, QStringLiteral("Data file error."));
        EXPECT_EQ(box.icon, MessageIcon::Critical);
        EXPECT_EQ(test::fileBytes(c.file), fileBefore);
        EXPECT_EQ(test::fileBytes(defaultDatabase()), projectBefore);
        EXPECT_EQ(gDatabasePath, defaultDatabase());
        EXPECT_EQ(mainWindow(), window.data());
        EXPECT_TRUE(loaded(channel));
        EXPECT_TRUE(gConfirmExit);
        dialogs.answers.clear();
    }
}

// A factory copy cut short, of another kind or with a table of another shape is tested as any project
// before File > New lets go of the open project: refused naming it, and nothing is written.
TEST_F(ProjectCommandsTest, NewRefusesAFactoryCopyThatIsNoSoundProject) {
    const QByteArray sound = test::fileBytes(factoryDatabase());
    QByteArray wrongMagic = sound;
    // Replaces 15 characters with 15, so the file keeps its length and the zero byte that ends the
    // header string; just the final 3 becomes a 2.
    wrongMagic.replace(0, 15, "SQLite format 2");
    const QString otherConfig = programFile(QStringLiteral("other.mdb"));
    ASSERT_TRUE(QFile::copy(factoryDatabase(), otherConfig));
    // The engine can still read this file, but Config has the single column x, so the check of the
    // table's shape is what refuses it.
    test::runSqliteScript(otherConfig, QStringLiteral("DROP TABLE Config; CREATE TABLE Config (x BLOB);"));
    struct Case {
        const char* name;
        QByteArray bytes;
        QString reason;
    };
    const Case cases[] = {
        {"cut in half", sound.left(sound.size() / 2), QStringLiteral("database disk image is malformed")},
        {"0 bytes", QByteArray(), QStringLiteral("Database file corrupt.")},
        {"wrong magic string", wrongMagic, QStringLiteral("Database file corrupt.")},
        {"Config of another shape", test::fileBytes(otherConfig),
         QStringLiteral("the project's table 'Config' has no column 'commport'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Each round overwrites the whole file, so no case depends on the one before. The
            // inner block closes the file, which flushes the bytes before the command reads them.
            QFile factory(factoryDatabase());
            ASSERT_TRUE(factory.open(QIODevice::WriteOnly | QIODevice::Truncate));
            factory.write(c.bytes);
        }
        const QByteArray projectBefore = test::fileBytes(defaultDatabase());
        QPointer<MainWindow> window = mainWindow();
        env.messages.clear();
        env.messages.answers = {MessageAnswer::Ok};

        trigger(QStringLiteral("mnuNew"));

        ASSERT_EQ(env.messages.shown().size(), 2);
        const MessageRequest& box = env.messages.shown()[1];
        EXPECT_EQ(box.text,
                  QStringLiteral("Data File Error: %1\r\nData file: '%2'").arg(c.reason, factoryDatabase()));
        EXPECT_EQ(box.title, QStringLiteral("Data file error."));
        // The refused copy must be left exactly as planted, neither repaired nor replaced.
        EXPECT_EQ(test::fileBytes(factoryDatabase()), c.bytes);
        EXPECT_EQ(test::fileBytes(defaultDatabase()), projectBefore);
        EXPECT_EQ(mainWindow(), window.data());
        EXPECT_TRUE(gConfirmExit);
    }
}

TEST_F(ProjectCommandsTest, OpenSwitchesToTheProjectAndKeepsTheStatusPanels) {
    const QString office = projectFile(QStringLiteral("Office.kvd"));
    // Set by hand on the old window, so finding these texts on the new one proves they were handed
    // over.
    mainWindow()->setStatusPanel(1, QStringLiteral("COM:3"));
    mainWindow()->setStatusPanel(2, QStringLiteral("Detected KVCOM"));

    // A cancelled dialog comes first and must leave path, windows and panels alone, so the second
    // half starts from the same state.
    dialogs.cancel();
    trigger(QStringLiteral("open"));
    EXPECT_EQ(gDatabasePath, defaultDatabase());
    EXPECT_TRUE(loaded(channel));
    EXPECT_EQ(mainWindow()->statusPanel(2), QStringLiteral("Detected KVCOM"));

    QPointer<MainWindow> before = mainWindow();
    dialogs.choose(office);
    trigger(QStringLiteral("open"));
    EXPECT_EQ(gDatabasePath, office);
    EXPECT_NE(mainWindow(), before.data());
    EXPECT_EQ(caption(), QStringLiteral("KIVO (Office)"));
    EXPECT_EQ(mainWindow()->statusPanel(1), QStringLiteral("COM:3"));
    EXPECT_EQ(mainWindow()->statusPanel(2), QStringLiteral("Detected KVCOM"));
    EXPECT_FALSE(loaded(channel));
    EXPECT_FALSE(loaded(options));
    EXPECT_TRUE(loaded(tools));
    // The COM port in use goes with the program into the project opened.
    EXPECT_EQ(config(QStringLiteral("commport"), office).toInt(), kPortInUse);
    EXPECT_TRUE(gConfirmExit);
}

TEST_F(ProjectCommandsTest, SaveAndEditGoesOnWithTheCopy) {
    trigger(QStringLiteral("save"));
    auto* save = WindowRegistry::loaded<SaveDataWindow>();
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->isVisible());

    QPointer<MainWindow> before = mainWindow();
    const QString copy = programFile(QStringLiteral("Copy.kvd"));
    // Chosen without an extension: "Copy" is expected to end up as "Copy.kvd".
    dialogs.choose(programFile(QStringLiteral("Copy")));
    QTest::mouseClick(save->findChild<QPushButton*>(QStringLiteral("Command1_1")), Qt::LeftButton);
    EXPECT_EQ(gDatabasePath, copy);
    EXPECT_NE(mainWindow(), before.data());
    EXPECT_EQ(caption(), QStringLiteral("KIVO (Copy)"));
    // The 7 seeded by the fixture shows that the copy holds the project's own data.
    EXPECT_EQ(config(QStringLiteral("HouseId"), copy).toInt(), 7);
    // Saving closes the link window too.
    EXPECT_FALSE(loaded(channel));
    EXPECT_FALSE(loaded(tools));
    EXPECT_FALSE(save->isVisible());
    EXPECT_TRUE(gConfirmExit);
}

}  // namespace

#include "project_commands_test.moc"
