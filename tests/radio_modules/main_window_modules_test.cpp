// The windows that set the modules the main window addresses, used after another window addressed
// another room: their lines go out after the main window's channel and room, so they reach its modules.
// And the partition window's Ident after the main window was clicked: it identifies the unit on the
// channel its own list chose. Over the program's COM port, the installation at the far end of a pty.
#include "radio_modules_fixture.h"

#include "common/wait.h"
#include "common/window_registry.h"
#include "partition_window.h"
#include "shell/control_panel.h"
#include "support/clipped_text.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace kestal;

namespace {

constexpr int kMainRoom = 4;
constexpr int kOtherRoom = 8;

// A window opened from its menu item (or by its name, as the diagnostic console does), the control
// clicked and the first lines it sends.
struct ModuleWriteCase {
    const char* name;
    QString menu;
    QString window;
    QString control;
    QStringList lines;
};

void PrintTo(const ModuleWriteCase& c, std::ostream* os) {
    *os << c.name;
}

class MainWindowModulesTest : public test::RadioModulesOverPty {
  protected:
    // The main window on room 4, then the partition window's Ident of its unit at room 8.
    void identifyAnotherRoom() {
        ASSERT_TRUE(loadProgramOnComPort());
        loadedControlPanel()->setRoomText(QString::number(kMainRoom));
        processPendingEvents();
        runMenu(QStringLiteral("mnuPartition"));
        auto* master = partition()->findChild<QLineEdit*>(QStringLiteral("Text1"));
        ASSERT_NE(master, nullptr);
        master->setFocus();
        master->clear();
        QTest::keyClicks(master, QString::number(kOtherRoom));
        QTest::keyClick(master, Qt::Key_Return);
        processPendingEvents();
        clearLines();
        click(partition(), QStringLiteral("Command2"));
        ASSERT_EQ(lines(), (QStringList{"RO:8", "com 8"}));
    }
    static radio::PartitionWindow* partition() { return WindowRegistry::loaded<radio::PartitionWindow>(); }
};

class MainWindowModuleWriteTest : public MainWindowModulesTest,
                                  public ::testing::WithParamInterface<ModuleWriteCase> {};

TEST_P(MainWindowModuleWriteTest, AWriteAfterAnotherWindowAddressedAnotherRoomReachesTheMainWindowsModules) {
    const ModuleWriteCase& c = GetParam();
    identifyAnotherRoom();
    if (c.menu.isEmpty())
        ASSERT_TRUE(WindowRegistry::open(c.window));
    else
        runMenu(c.menu);
    QWidget* window = WindowRegistry::byName(c.window);
    ASSERT_NE(window, nullptr);
    waitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 1000);
    processPendingEvents();
    // What the window says as it opens (the profile editor's warning) is not the write's.
    env.messages.clear();
    clearLines();
    click(window, c.control);
    waitFor([this, &c] { return lines().size() >= 2 + c.lines.size(); }, 2000);
    EXPECT_EQ(lines().mid(0, 2 + c.lines.size()), QStringList({"ch:ALL", "ro:4"}) + c.lines);
    EXPECT_EQ(lines().filter(QStringLiteral("ro")).size(), 1) << lines().join(u' ').toStdString();
    EXPECT_EQ(env.messages.texts(), QStringList());
    EXPECT_EQ(test::clippedTexts(window), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Windows, MainWindowModuleWriteTest,
    ::testing::Values(
        ModuleWriteCase{"RelaySwitch",
                        QStringLiteral("mnuRelay"),
                        QStringLiteral("frmRelay"),
                        QStringLiteral("Check1_0"),
                        {"lev: 64"}},
        ModuleWriteCase{"RelayOptions",
                        QStringLiteral("mnuRelay"),
                        QStringLiteral("frmRelay"),
                        QStringLiteral("Command3"),
                        {"add: 31"}},
        ModuleWriteCase{
            "CurtainMotor", {}, QStringLiteral("frmKVCUB485"), QStringLiteral("CmdSet_0"), {"SUBC 32,6"}},
        ModuleWriteCase{"Cfl", {}, QStringLiteral("CFL"), QStringLiteral("Command1"), {"add: 25", "dat: 63"}},
        ModuleWriteCase{"ProfileUse",
                        QStringLiteral("mnuProfile"),
                        QStringLiteral("ProfileEditor"),
                        QStringLiteral("Command3_1"),
                        {"add 26", "DAT  1"}}),
    [](const ::testing::TestParamInfo<ModuleWriteCase>& info) { return std::string(info.param.name); });

// Channel 3 chosen in the partition window's list, then the main window clicked (which addresses its
// channel "ALL" and its room): the Ident of the master identifies the unit on channel 3.
TEST_F(MainWindowModulesTest, ThePartitionsIdentAfterTheMainWindowWasClickedUsesItsOwnChannel) {
    identifyAnotherRoom();
    auto* channels = partition()->findChild<QListWidget*>(QStringLiteral("List1"));
    ASSERT_NE(channels, nullptr);
    QTest::mouseClick(channels->viewport(), Qt::LeftButton, {},
                      channels->visualItemRect(channels->item(3)).center());
    processPendingEvents();
    mainWindow()->activateWindow();
    waitFor([this] { return QGuiApplication::focusWindow() == mainWindow()->windowHandle(); }, 1000);
    partition()->activateWindow();
    waitFor([this] { return QGuiApplication::focusWindow() == partition()->windowHandle(); }, 1000);
    processPendingEvents();
    clearLines();
    click(partition(), QStringLiteral("Command2"));
    waitFor([this] { return lines().size() >= 3; }, 2000);
    EXPECT_EQ(lines(), (QStringList{"RO:8", "ch:3", "com 8"}));
}

// The main window's room box left holding "4.5" (no room: room 4 stays in force) while the user works
// in the partition window, whose Ident addresses room 8: clicked again, the main window addresses its
// room in force anew, though it is still the current room.
TEST_F(MainWindowModulesTest, TheMainWindowClickedAgainWithAFractionTypedAddressesItsRoomInForce) {
    identifyAnotherRoom();
    retypeMainRoomBoxAndSwitchTo(QStringLiteral("4.5"), partition());
    clearLines();
    click(partition(), QStringLiteral("Command2"));
    ASSERT_EQ(lines(), (QStringList{"RO:8", "com 8"}));
    clearLines();
    mainWindow()->activateWindow();
    waitFor([this] { return QGuiApplication::focusWindow() == mainWindow()->windowHandle(); }, 1000);
    processPendingEvents();
    waitFor([this] { return lines().size() >= 2; }, 2000);
    EXPECT_EQ(lines(), (QStringList{"ch:ALL", "ro:4"}));
    EXPECT_EQ(env.messages.texts(), QStringList());
}

}  // namespace
