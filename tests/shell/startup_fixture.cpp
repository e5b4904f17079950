/*
 * Gives each start-up test a program in its initial state and puts the process-wide state back
 * afterwards. The constructor resets the links and flags, prepares the project file and wraps the
 * start-up's seams and the message boxes so that they write to one list, events. start() then runs
 * a StartUp with those seams, and the tests compare the list to see what came in which order.
 * Changes to the seams or the project therefore have to be made before start().
 */
#include "startup_fixture.h"

#include "common/project_database.h"
#include "common/window_registry.h"
#include "device_identity.h"
#include "link/bridge_connection.h"
#include "link/bridge_state.h"
#include "link/ftdi_link.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/usb_hid_link.h"
#include "main_window.h"
#include "platform/hid_control.h"
#include "program_exit.h"
#include "support/config_fields.h"
#include "support/fresh_program.h"
#include "support/stub_windows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace kestal::test {

namespace {

// The flags the start-up sets, as before it ran; the device identity it learned is forgotten too.
void resetProgramFlags() {
    resetProgramState();
    resetDeviceIdentity();
}

}  // namespace

StartupFixture::StartupFixture() {
    savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtimeFolder.path().toLocal8Bit());
    resetBridgeConnection();
    resetFtdiCable();
    programExit().reset();
    resetProgramFlags();
    // No port leads to a real device of the machine. A test that needs one maps its own path over
    // this afterwards.
    for (int port = 1; port <= kMaxCommPort; ++port)
        env.mapCommPort(port, programFile(QStringLiteral("no-such-port")));
    QDir(env.programFolder.path()).mkpath(QStringLiteral("Data"));
    QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), defaultDatabase());
    // QFile::copy() takes over the permissions of its source, so a read-only factory file would
    // give a project the start-up could not write to.
    QFile::setPermissions(defaultDatabase(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    seams = defaultStartupSeams();
    seams.registerMainWindowHooks = [this] {
        registerMainWindowHooks();
        // Has to follow registerMainWindowHooks(), which sets the handler copied here. The wrapper
        // records the text and then passes it on, so the window still shows it.
        const auto panel = linkHooks().setStatusPanel;
        linkHooks().setStatusPanel = [this, panel](int number, const QString& text) {
            events.append(QStringLiteral("panel %1: %2").arg(number).arg(text));
            panel(number, text);
        };
    };
    // Recorded before the window is shown, so that what showing it causes, such as "panel 1:
    // COM:3", comes after it in the list.
    seams.showMainWindow = [this] {
        events.append(QStringLiteral("main window"));
        showMainWindow();
    };
    seams.makeRoomMap = [this] { events.append(QStringLiteral("room map")); };
    env.messages.onShow = [this](const MessageRequest& box) {
        events.append(QStringLiteral("box: ") + box.text);
    };
}

StartupFixture::~StartupFixture() {
    // The start-up goes first, while the windows, links and seams it worked with still exist.
    startUp.reset();
    usbHidLink().control().disconnect();
    ftdiClose();
    resetFtdiCable();
    resetBridgeConnection();
    unloadAllWindows();
    programExit().reset();
    resetProgramFlags();
    qputenv("XDG_RUNTIME_DIR", savedRuntime_);
}

QString StartupFixture::defaultDatabase() const {
    return programFile(QStringLiteral("Data/lights.mdb"));
}

QString StartupFixture::programFile(const QString& name) const {
    return QDir(env.programFolder.path()).filePath(name);
}

void StartupFixture::setConfig(const QString& column, const QVariant& value, const QString& database) {
    ASSERT_TRUE(writeConfigField(database.isEmpty() ? defaultDatabase() : database, column, value));
}

QVariant StartupFixture::config(const QString& column, const QString& database) const {
    return readConfigField(database.isEmpty() ? defaultDatabase() : database, column);
}

StartupResult StartupFixture::start(const QStringList& arguments, const QString& programFileName) {
    // The new object is built before the assignment destroys the last one, and run() begins after
    // that, so an instance lock held by an earlier start is released by then.
    startUp = std::make_unique<StartUp>(arguments, programFileName, seams);
    return startUp->run();
}

QString StartupFixture::statusPanel(int panel) const {
    auto* window = WindowRegistry::loaded<MainWindow>();
    return window ? window->statusPanel(panel) : QString();
}

bool StartupFixture::mainWindowVisible() const {
    auto* window = WindowRegistry::loaded<MainWindow>();
    return window && window->isVisible();
}

}  // namespace kestal::test
