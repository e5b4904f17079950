/*
 * Gives each test a fresh program in a temporary folder and drives its main window with simulated
 * mouse and keyboard input. The fixture's constructor clears the program's globals, copies the
 * factory database into place and registers the hooks that loading and closing windows rely on;
 * its destructor unloads the windows and clears the globals again. A simulated installation can be
 * joined to the cable link, so that lines sent by the program come back as decoded answers.
 * Because the state is global, only one fixture can be alive at a time, and global settings for a
 * test must be made after construction and before the window is loaded.
 */
#include "main_window_fixture.h"

#include "../database/database_test_support.h"
#include "common/program_state.h"
#include "common/project_database.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "device_identity.h"
#include "link/link.h"
#include "link/options_window.h"
#include "link/receive_decoder.h"
#include "link/wired_usage.h"
#include "main_window_seams.h"
#include "program_exit.h"
#include "support/config_fields.h"
#include "support/stub_windows.h"
#include "support/user_gestures.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

namespace kestal::test {

namespace {

// Runs at both ends of a fixture's life, so neither values left by earlier code nor those of this
// test reach the next one. A new global that the main window changes needs its reset here too.
void resetProgram() {
    gConfirmExit = false;
    gDatabasePath.clear();
    gProjectName.clear();
    gCurrentRoom = 0;
    gProfileWarningShown = false;
    gFadeRateChannel = -1;
    mainWindowSeams() = MainWindowSeams();
    resetDeviceIdentity();
    programExit().reset();
    clearCanUsage();
}

}  // namespace

SimulatedCable::SimulatedCable() {
    installLink(LinkKind::Ftdi, &link);
    gFtdiConnected = true;
    // Outgoing bytes go straight into the simulation, within the program's own send call.
    link.onSend = [this](const QByteArray& bytes) { sim.receive(bytes); };
    QObject::connect(&sim, &sim::SimInstallation::transmit, &sim, [this](const QByteArray& bytes) {
        if (bytes.isEmpty())
            return;
        link.incoming.append(bytes);
        // The decoder runs from the event loop, not inside the send that caused the answer, so a
        // caller finishes sending before its answer is decoded. The simulation is the timer's
        // context object, so a call still pending when it is destroyed is dropped.
        QTimer::singleShot(0, &sim, [] { receiveEvent(); });
    });
    // The interface's prompt: reply lines open only after one has been seen.
    sim.emitRaw(">");
}

// The link is a member, so its address has to be withdrawn from the program before the member goes
// away.
SimulatedCable::~SimulatedCable() {
    gFtdiConnected = false;
    installLink(LinkKind::Ftdi, nullptr);
}

MainWindowFixture::MainWindowFixture() {
    resetProgram();
    // Each port from 1 to kMaxCommPort leads to a file that does not exist, so a test cannot open
    // a real serial port of the machine.
    for (int port = 1; port <= kMaxCommPort; ++port)
        env.mapCommPort(port, programFile(QStringLiteral("no-such-port")));
    // Creates Data along with Backup; the copies below would fail without the folders.
    QDir(env.programFolder.path()).mkpath(QStringLiteral("Data/Backup"));
    QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), factoryDatabase());
    QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), defaultDatabase());
    // QFile::copy carries over the permissions of its source, so copies of a read-only factory
    // file could not be written without this.
    for (const QString& file : {factoryDatabase(), defaultDatabase()})
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Has to follow resetProgram, which empties the path.
    gDatabasePath = defaultDatabase();
    gConfirmExit = true;
    registerProgramExitHooks();
    registerCommunicationWindow();
    registerMainWindowHooks();
}

// Members of a derived fixture, such as a simulated cable, are already destroyed here, so the
// windows unload without them. The environment and the recorded dialogs still exist, being members
// of this class.
MainWindowFixture::~MainWindowFixture() {
    unloadAllWindows();
    resetProgram();
}

QString MainWindowFixture::programFile(const QString& name) const {
    return QDir(env.programFolder.path()).filePath(name);
}

QString MainWindowFixture::defaultDatabase() const {
    return programFile(QStringLiteral("Data/lights.mdb"));
}

QString MainWindowFixture::factoryDatabase() const {
    return programFile(QStringLiteral("Data/Backup/lights.mdb"));
}

QString MainWindowFixture::projectFile(const QString& name) const {
    const QString path = programFile(name);
    // QFile::copy does not overwrite: a second call with the same name returns the path of the
    // existing file with its changes kept.
    QFile::copy(QStringLiteral(KESTAL_FACTORY_DATABASE), path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

void MainWindowFixture::setConfig(const QString& column, const QVariant& value, const QString& database) {
    ASSERT_TRUE(writeConfigField(database.isEmpty() ? defaultDatabase() : database, column, value));
}

QVariant MainWindowFixture::config(const QString& column, const QString& database) const {
    return readConfigField(database.isEmpty() ? defaultDatabase() : database, column);
}

// The pieces are pasted into the SQL as they are, so text values must bring their own quotes:
// columns "a, b" with the row "1, 'x'" give INSERT INTO Rooms (a, b) VALUES (1, 'x'). An empty
// list of rows leaves the table empty.
void MainWindowFixture::setRooms(const QString& columns, const QStringList& rows) {
    QString script = QStringLiteral("BEGIN;\nDELETE FROM Rooms;\n");
    for (const QString& row : rows)
        script += QStringLiteral("INSERT INTO Rooms (%1) VALUES (%2);\n").arg(columns, row);
    script += QStringLiteral("COMMIT;\n");
    runSqliteScript(defaultDatabase(), script);
}

MainWindow* MainWindowFixture::loadMainWindow() {
    showMainWindow();
    // The window system's activation, and then what the window does on it.
    processPendingEvents();
    processPendingEvents();
    return mainWindow();
}

MainWindow* MainWindowFixture::mainWindow() const {
    return WindowRegistry::loaded<MainWindow>();
}

void MainWindowFixture::retypeMainRoomBoxAndSwitchTo(const QString& text, QWidget* next) {
    const auto activate = [](QWidget* window) {
        window->activateWindow();
        // Activation is asynchronous, so typing has to wait for it. The result is not checked:
        // after one second the gesture goes on regardless.
        waitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 1000);
        processPendingEvents();
    };
    QWidget* main = mainWindow();
    ASSERT_NE(main, nullptr);
    auto* roomBox = main->findChild<QLineEdit*>(QStringLiteral("Text2"));
    ASSERT_NE(roomBox, nullptr);
    activate(main);
    retypeBox(roomBox, text);
    activate(next);
}

// Null when the main window is not loaded or has no action of that name.
QAction* MainWindowFixture::menuItem(const QString& name) const {
    MainWindow* window = mainWindow();
    return window ? window->findChild<QAction*>(name) : nullptr;
}

// For a path of two names, the first is clicked in the menu bar, its menu becomes the container,
// and the second is clicked inside that menu.
void MainWindowFixture::clickMenu(const QStringList& path) {
    MainWindow* window = mainWindow();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    processPendingEvents();
    QWidget* container = window->menuBar();
    for (const QString& name : path) {
        QAction* action = menuItem(name);
        ASSERT_NE(action, nullptr) << name.toStdString();
        // An action's rectangle is relative to the widget that shows it, so it must come from the
        // same container that receives the click. Anything but the menu bar was set from
        // action->menu() and is therefore a QMenu.
        const QRect place = container == window->menuBar()
                                ? window->menuBar()->actionGeometry(action)
                                : static_cast<QMenu*>(container)->actionGeometry(action);
        // Fails here if the previous click did not open the menu.
        ASSERT_TRUE(container->isVisible()) << name.toStdString();
        QTest::mouseMove(container, place.center());
        QTest::mouseClick(container, Qt::LeftButton, {}, place.center());
        processPendingEvents();
        if (action->menu())
            container = action->menu();
    }
    processPendingEvents();
}

void MainWindowFixture::typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // A null widget: the one that has the keyboard now, found as QTest does.
    const auto keyboardHolder = [] {
        // The operators yield only true or false: this tells whether there is a receiver, while
        // QTest picks the widget itself.
        return QWidget::keyboardGrabber() || QApplication::activePopupWidget() ||
               QApplication::focusWidget() || QApplication::activeWindow();
    };
    if (!keyboardHolder())
        return ADD_FAILURE() << "no window has the keyboard";
    QTest::keyPress(static_cast<QWidget*>(nullptr), key, modifiers);
    processPendingEvents();
    // The press may have closed the last window that had the keyboard: the release goes nowhere.
    if (!keyboardHolder())
        return;
    QTest::keyRelease(static_cast<QWidget*>(nullptr), key, modifiers);
    processPendingEvents();
}

// The starting control is not in the result: from A in a window with A, B and C it returns B and
// C, and with A alone an empty list.
QStringList MainWindowFixture::tabAround(QWidget* window, bool backwards) {
    // More than any window has controls: a focus that never comes back ends it too.
    constexpr int kMostStops = 400;
    QStringList stops;
    const QWidget* start = QApplication::focusWidget();
    EXPECT_TRUE(start && start->window() == window) << "the focus is in the window";
    for (int stop = 0; stop < kMostStops; ++stop) {
        typeKey(backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        const QWidget* focused = QApplication::focusWidget();
        // Also ends when the focus is lost or moves to another window. If it circles without
        // meeting the start again, the result holds kMostStops names.
        if (!focused || focused->window() != window || focused == start)
            break;
        stops << focused->objectName();
    }
    return stops;
}

QStringList MainWindowFixture::loadedWindowNames() {
    QStringList names;
    for (QWidget* window : WindowRegistry::loadedWindows())
        names.append(window->objectName());
    // Makes the result independent of the order of loading.
    names.sort();
    return names;
}

}  // namespace kestal::test
