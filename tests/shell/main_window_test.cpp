/*
 * Loads the main window over a simulated cable, USB or bridge connection, or with none, and checks
 * what it shows, what it sends and how it closes. Each connection has its own fixture, which sets
 * up the simulated device before the window is loaded, since loading already sends lines and
 * chooses the polling period. Tests then act through the window's controls and compare the lines
 * or reports that reached the device, the project database and the recorded message boxes. Several
 * tests clear the recorded lines after loading, so that only the action under test is counted.
 */
#include "common/program_state.h"
#include "common/project_database.h"
#include "common/settings.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "database/profiles_grid_window.h"
#include "device_identity.h"
#include "link/block_transfer.h"
#include "link/bridge_connection.h"
#include "link/bridge_settings.h"
#include "link/bridge_state.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/options_window.h"
#include "link/receive_decoder.h"
#include "link/usb_hid_link.h"
#include "main_window_fixture.h"
#include "platform/hid_control.h"
#include "program_exit.h"
#include "sim_bridge_commands.h"
#include "sim_device_memory.h"
#include "sim_endpoints.h"
#include "support/fake_hid_transport.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>
#include <QWindow>

using namespace kestal;

namespace {

const QString kQuitQuestion = QStringLiteral("Do you really want to quit?");

// Makes `window` the active window and lets the activation run.
void activate(QWidget* window) {
    window->show();
    window->activateWindow();
    // A window that has never been shown may have no window handle to compare with, hence the show
    // above. The result of the wait is not checked, so a failed activation appears in the
    // expectations that follow.
    waitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 1000);
    processPendingEvents();
}

// Shared base of the fixtures here; used directly, it has no simulated device. Its lookup gives
// null when the window is not loaded or when the named control is of another type.
class MainWindowTest : public test::MainWindowFixture {
  protected:
    template <class W>
    W* control(const QString& name) const {
        return mainWindow() ? mainWindow()->findChild<W*>(name) : nullptr;
    }
};

class MainWindowOnCableTest : public MainWindowTest {
  protected:
    QStringList linesSent() const { return cable.sim.receivedLines(); }

    // Built after the base class has reset the program, so the link it installs survives that
    // reset; destroyed before the base class unloads the windows.
    test::SimulatedCable cable;
};

TEST_F(MainWindowOnCableTest, LoadingShowsTheProjectAndSendsTheAddress) {
    // Set before loading, because the house probe is sent while the window loads.
    cable.sim.setFault(sim::Fault::Silence, 0, -1, QStringLiteral("HO:"));
    MainWindow* window = loadMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->objectName(), QStringLiteral("KIVO"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kivo"));
    EXPECT_TRUE(gProjectName.isEmpty());
    auto* list1 = control<QListWidget>(QStringLiteral("List1"));
    ASSERT_NE(list1, nullptr);
    // Row 0 is "ALL" and row 15 is "15", so from row 1 on the row number is the channel number.
    ASSERT_EQ(list1->count(), 16);
    EXPECT_EQ(list1->item(0)->text(), QStringLiteral("ALL"));
    EXPECT_EQ(list1->item(15)->text(), QStringLiteral("15"));
    EXPECT_EQ(list1->currentRow(), 0);
    // The house probe got no answer: no time clock, the house box open for changes.
    EXPECT_TRUE(control<QLineEdit>(QStringLiteral("Text5"))->isEnabled());
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("Text5"))->text(), QStringLiteral("1"));
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("Text2"))->text(), QStringLiteral("4"));
    EXPECT_TRUE(control<QLabel>(QStringLiteral("Label2"))->text().isEmpty());
    EXPECT_TRUE(isReceiveTimerRunning());
    EXPECT_EQ(receiveTimerPeriodMs(), kOtherLinkPollMs);
    EXPECT_EQ(gCurrentRoom, 4);
    // The loading sends the channel and, once the row is shown, the room and the house probe (three
    // attempts without an answer); showing the window activates it, which sends channel and room again.
    EXPECT_EQ(linesSent(), (QStringList{"ch:ALL", "ro:4", "HO:1", "HO:1", "HO:1", "ch:ALL", "ro:4"}));
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(MainWindowOnCableTest, ABlockReadRightAfterLoadingWaitsForTheAnswersToTheAddressLines) {
    cable.sim.setFault(sim::Fault::Silence, 0, -1, QStringLiteral("HO:"));
    sim::SimDeviceMemory memory{cable.sim, kDefaultWriteGuard};
    const QByteArray stored(64, '\x5A');
    // Block 5 of 64 bytes starts at 5 * 64 = 320, which is 256 + 64. This agrees with the lines
    // expected below: page 1, address 64.
    memory.setBytes(0, 5 * 64, stored);
    ASSERT_NE(loadMainWindow(), nullptr);
    // The window sends its channel and room again as it becomes active; the interface, busy, answers the
    // channel line late and the page select only after it.
    cable.sim.setFault(sim::Fault::LatePrompt, 300, 1, QStringLiteral("ch:"));
    cable.sim.setFault(sim::Fault::LatePrompt, 600, 1, QStringLiteral("eadd"));
    cable.sim.clearReceived();
    linkHooks().activateMainWindow();
    // Starts while the answers to the channel and room lines may still be outstanding. Taking one
    // of those prompts for the answer to its own page select would put the read out of step with
    // the interface.
    ASSERT_TRUE(getBlock64(5, 0, 64));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(gBlockBuffer), 64), stored);
    EXPECT_EQ(linesSent(), (QStringList{"ch:ALL", "ro:4", "eadd  1", "add  64", "bre  64"}));
    EXPECT_TRUE(env.messages.shown().isEmpty());
}

TEST_F(MainWindowOnCableTest, CaptionNamesTheOpenProjectFile) {
    // Must be set before loading, which takes the caption and the project name from the path. The
    // file's name loses its extension: Office.kvd becomes "Office".
    gDatabasePath = projectFile(QStringLiteral("Office.kvd"));
    MainWindow* window = loadMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("KIVO (Office)"));
    EXPECT_EQ(gProjectName, QStringLiteral("Office"));
}

TEST_F(MainWindowOnCableTest, ActivationFromAnotherWindowSendsChannelAndRoomAgain) {
    MainWindow* window = loadMainWindow();
    ASSERT_NE(window, nullptr);
    cable.sim.clearReceived();
    // One of the program's own windows. Going to it sends nothing; only the return to the main
    // window does.
    activate(WindowRegistry::instance<OptionsWindow>());
    EXPECT_TRUE(linesSent().isEmpty());
    activate(window);
    EXPECT_EQ(linesSent(), (QStringList{"ch:ALL", "ro:4"}));

    // A window that is none of the program's (a message box, a dialog) does not count.
    cable.sim.clearReceived();
    QWidget box;
    activate(&box);
    activate(window);
    EXPECT_TRUE(linesSent().isEmpty());

    // The link asks for it after it reconnected.
    linkHooks().activateMainWindow();
    // The main window is already active here, so the lines come from the hook itself and not from
    // a change of focus.
    EXPECT_EQ(linesSent(), (QStringList{"ch:ALL", "ro:4"}));
}

TEST_F(MainWindowOnCableTest, AddressBoxesSendAndWriteTheProject) {
    MainWindow* window = loadMainWindow();
    ASSERT_NE(window, nullptr);
    cable.sim.clearReceived();
    auto* list1 = control<QListWidget>(QStringLiteral("List1"));
    // The item's rectangle is in viewport coordinates, so the click goes to the viewport and not
    // to the list widget.
    QTest::mouseClick(list1->viewport(), Qt::LeftButton, {}, list1->visualItemRect(list1->item(3)).center());
    auto* room = control<QLineEdit>(QStringLiteral("Text2"));
    // With the old 4 selected, the first digit replaces it instead of joining it.
    room->selectAll();
    QTest::keyClicks(room, QStringLiteral("12"));
    // The room is sent at each keystroke, not when the box is left: typing 12 sends room 1 first
    // and then room 12.
    EXPECT_EQ(linesSent(), (QStringList{"ch:3", "ro:1", "ro:12"}));
    EXPECT_EQ(config(QStringLiteral("Room")).toInt(), 12);
    EXPECT_EQ(gCurrentRoom, 12);
}

TEST_F(MainWindowTest, WithoutALinkTheDecoderIsNotPolled) {
    struct Case {
        int configuredPort;
        bool portFound;
    };
    // Either condition alone is enough to stop the polling: no port configured although one was
    // found, or a configured port that was not found.
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        setConfig(QStringLiteral("commport"), c.configuredPort);
        gCommPortFound = c.portFound;
        // Started beforehand, so the check shows that loading stops a running timer and not merely
        // that none was started.
        startReceiveTimer(kOtherLinkPollMs);
        ASSERT_NE(loadMainWindow(), nullptr);
        EXPECT_FALSE(isReceiveTimerRunning());
        EXPECT_TRUE(env.messages.shown().isEmpty());
        // Lets the window unload without the quit question; the next round starts with
        // confirmation on again.
        gConfirmExit = false;
        unloadMainWindow();
        gConfirmExit = true;
    }
}

class MainWindowOnUsbTest : public MainWindowTest {
  protected:
    // The fake transport is a member and so exists before this body runs; the interface has to be
    // listed in it before the program connects.
    MainWindowOnUsbTest() {
        hid.devices.push_back(test::FakeHidTransport::kivoInterface());
        connectUsbHid();
    }
    // Disconnects while the fake transport still exists, and before the base class unloads the
    // windows.
    ~MainWindowOnUsbTest() override { usbHidLink().control().disconnect(); }

    QList<QByteArray> controlReports() const {
        QList<QByteArray> reports;
        for (const auto& written : hid.written) {
            // Leaves out reports whose first byte has 4 in its low four bits: 0x05 & 15 is 5 and
            // is kept, 0x14 & 15 is 4 and is dropped.
            if ((static_cast<uchar>(written.report[0]) & 15) != 4)
                reports.append(written.report);
        }
        return reports;
    }

    test::FakeHidTransport hid;
};

TEST_F(MainWindowOnUsbTest, PollsEvery15Milliseconds) {
    ASSERT_TRUE(gUsbHidConnected);
    ASSERT_NE(loadMainWindow(), nullptr);
    EXPECT_TRUE(isReceiveTimerRunning());
    // The USB link has its own polling period, different in name and source from the one used for
    // the cable and the bridge.
    EXPECT_EQ(receiveTimerPeriodMs(), kUsbHidPollMs);
}

TEST_F(MainWindowOnUsbTest, QuitAnsweredNoKeepsTheProgramRunning) {
    MainWindow* window = loadMainWindow();
    ASSERT_NE(window, nullptr);
    // The window's own close and the menu item must both lead to the same question, and No must
    // leave everything as it was.
    for (const char* item : {"", "end"}) {
        env.messages.answers = {MessageAnswer::No};
        if (*item)
            menuItem(QString::fromLatin1(item))->trigger();
        else
            window->close();
        ASSERT_EQ(env.messages.shown().size(), 1);
        const MessageRequest& box = env.messages.shown().constFirst();
        EXPECT_EQ(box.text, kQuitQuestion);
        EXPECT_EQ(box.title, QStringLiteral("Quit"));
        EXPECT_EQ(box.buttons, MessageButtons::YesNo);
        EXPECT_EQ(box.icon, MessageIcon::Question);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(programExit().isRequested());
        EXPECT_FALSE(gExiting);
        EXPECT_TRUE(isReceiveTimerRunning());
        EXPECT_TRUE(controlReports().isEmpty());
        // Each round expects exactly one box, so the one just checked must be forgotten.
        env.messages.clear();
    }
}

TEST_F(MainWindowOnUsbTest, QuitAnsweredYesKeepsWhatWasTypedAndStopsTheInterface) {
    MainWindow* window = loadMainWindow();
    ASSERT_NE(window, nullptr);
    auto* profiles = WindowRegistry::instance<ProfilesGridWindow>();
    profiles->show();
    profiles->cmdAddClick();
    // The name is typed but not saved by any gesture; the row can reach the table only through the
    // closing of the program.
    QTest::keyClicks(profiles->findChild<QLineEdit*>(QStringLiteral("txtFields")), QStringLiteral("Stairs"));

    env.messages.answers = {MessageAnswer::Yes};
    window->close();
    EXPECT_EQ(env.messages.texts(), QStringList{kQuitQuestion});
    EXPECT_TRUE(gExiting);
    EXPECT_TRUE(programExit().isRequested());
    EXPECT_FALSE(isReceiveTimerRunning());
    // The stop report, once: the program's end does not close the link again.
    programExit().shutDown();
    // The length is given because the report contains zero bytes; without it the array would end
    // at the first one and hold a single byte. Comparing the whole list also proves that shutDown
    // added no second report.
    EXPECT_EQ(controlReports(), (QList<QByteArray>{QByteArray("\x05\0\0\0\0\0\0\0", 8)}));
    // Counts the row in the project database, so a name that is merely still in the edit box would
    // not pass.
    DatabaseConnection connection(defaultDatabase());
    QSqlQuery query(connection.database());
    ASSERT_TRUE(
        query.exec(QStringLiteral("SELECT count(*) FROM Profiles WHERE \"Profile Name\" = 'Stairs'")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 1);
}

TEST_F(MainWindowTest, ClosedForAReloadItAsksNothing) {
    MainWindow* window = loadMainWindow();
    ASSERT_NE(window, nullptr);
    gConfirmExit = false;
    // Becomes null if unloading deletes the window, so the menu item below is tried only on a
    // window that still exists.
    QPointer<MainWindow> closed(window);
    unloadMainWindow();
    EXPECT_TRUE(env.messages.shown().isEmpty());
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_FALSE(programExit().isRequested());
    // File > Exit during a reload does nothing either.
    if (closed) {
        closed->findChild<QAction*>(QStringLiteral("end"))->trigger();
        EXPECT_TRUE(env.messages.shown().isEmpty());
    }
}

class MainWindowOnBridgeTest : public MainWindowTest {
  protected:
    MainWindowOnBridgeTest() {
        // Clears bridge state kept outside the fixture before the settings for this test are made;
        // the destructor does the same while the endpoint is still there.
        resetBridgeConnection();
        sim::addBridgeCommands(sim);
        // The port is read from the running endpoint, so the test does not depend on a fixed
        // number being free.
        setSetting(QString::fromLatin1(kBridgeTcpPortKey), endpoint.port());
        setConfig(QStringLiteral("config3"), 1);
        setConfig(QStringLiteral("config4"), QStringLiteral("127.0.0.1"));
        // The bridge's own house, so nothing is asked about it.
        setConfig(QStringLiteral("HouseId"), 12);
    }
    ~MainWindowOnBridgeTest() override { resetBridgeConnection(); }

    sim::SimInstallation sim;
    // Holds on to the simulation, so it is declared after it: members are destroyed in reverse
    // order, and the endpoint goes first.
    sim::SimTcpEndpoint endpoint{sim};
};

TEST_F(MainWindowOnBridgeTest, ExitAnsweredYesClosesTheBridgeSocket) {
    // Connects before the window is loaded, so that loading finds the bridge present and starts
    // polling.
    tcpBridgeInit();
    ASSERT_TRUE(gBridgeConnected);
    EXPECT_TRUE(gBridgePresent);
    EXPECT_EQ(gBridgeType, QStringLiteral("PLT-BRIDGE"));
    MainWindow* window = loadMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(receiveTimerPeriodMs(), kOtherLinkPollMs);
    // Without a client at this point, the wait below for the client to be gone would succeed
    // without proving anything.
    ASSERT_TRUE(endpoint.hasClient());

    env.messages.answers = {MessageAnswer::Yes};
    menuItem(QStringLiteral("end"))->trigger();
    EXPECT_EQ(env.messages.texts(), QStringList{kQuitQuestion});
    EXPECT_TRUE(programExit().isRequested());
    // The endpoint learns of the closed socket through the event loop, so the check waits up to
    // two seconds instead of looking once.
    EXPECT_TRUE(waitFor([this] { return !endpoint.hasClient(); }, 2000));
    // The socket's close is no lost bridge: nothing is reported.
    EXPECT_EQ(env.messages.shown().size(), 1);
}

}  // namespace
