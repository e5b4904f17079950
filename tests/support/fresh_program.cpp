#include "fresh_program.h"

#include "common/clock.h"
#include "common/colour_dialog.h"
#include "common/file_dialog.h"
#include "common/font_dialog.h"
#include "common/message_box.h"
#include "common/printer_dialog.h"
#include "common/program_state.h"
#include "common/project_database.h"
#include "common/settings.h"
#include "common/window_registry.h"
#include "database/room_map.h"
#include "input_while_busy/input_while_busy.h"
#include "link/block_transfer.h"
#include "link/link_state.h"
#include "link/wired_bus.h"
#include "link/wired_usage.h"
#include "loopback_settings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace kestal::test {

namespace {

// A quit asked for while no event loop ran (a test that closed the main window with "Yes") stays
// pending in the application: every later event loop, such as a dialog's or a wait's, would return at
// once. Only the application's own loop clears it, so it is run for one turn, without announcing a
// quit to anyone listening.
bool quitPending() {
    QEventLoop probe;
    QTimer::singleShot(0, &probe, [&probe] { probe.exit(0); });
    return probe.exec() == -1;
}

void clearPendingQuit() {
    if (!quitPending())
        return;
    const QSignalBlocker quiet(QCoreApplication::instance());
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// QTest keeps the buttons it pressed: one a test pressed and never released would be held in every
// later test's moves, and a later press could pair with it into a double click. And a move without a
// button only places the pointer, which reports nothing when an earlier test left it at that very spot:
// the pointer goes to the screen's far corner, away from where windows open.
void releaseMouse() {
    for (int left = 16; left > 0 && QApplication::activePopupWidget(); --left)
        QApplication::activePopupWidget()->close();
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (QWidget* grabber = QWidget::keyboardGrabber())
        grabber->releaseKeyboard();
    QTestPrivate::qtestMouseButtons = Qt::NoButton;
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QCursor::setPos(screen->geometry().bottomRight());
        QCoreApplication::processEvents();
    }
}

void unloadEveryWindow() {
    gConfirmExit = false;
    for (QWidget* window : WindowRegistry::loadedWindows())
        WindowRegistry::unload(window);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What a test program started by a test makes for its tests goes into that test's folder (the user
// settings folder of the parent's test, named by this variable), so that it goes with it also when the
// child is killed.
constexpr char kTestSettingsVariable[] = "KESTAL_TEST_USER_SETTINGS";

std::unique_ptr<QTemporaryDir> newTestFolder(const char* kind) {
    static const QString parents = qEnvironmentVariable(kTestSettingsVariable);
    return parents.isEmpty() ? std::make_unique<QTemporaryDir>()
                             : std::make_unique<QTemporaryDir>(parents + u'/' + QLatin1String(kind) +
                                                               QStringLiteral("-XXXXXX"));
}

// Every test has a new empty program folder, whose kestal.ini points every network setting at this
// machine, whatever the environment the suite was started in names: a KESTAL_HOME the person running
// the tests set (their own installation) would hand the tests its settings, the built-in broadcast and
// web addresses among them, and its files. No test reads or writes a folder it did not make.
void freshProgramFolder() {
    static std::unique_ptr<QTemporaryDir> folder;
    folder.reset();
    folder = newTestFolder("home");
    if (!folder->isValid() || !writeLoopbackNetworkSettings(folder->path())) {
        ADD_FAILURE() << "no program folder for the test: " << folder->errorString().toStdString();
        // Never the caller's folder: one that does not exist.
        qputenv(kProgramFolderVariable, "/nonexistent/kestal-test-program-folder");
        return;
    }
    qputenv(kProgramFolderVariable, QFile::encodeName(folder->path()));
}

// The link's program-wide flags and buffers as a new program has them, and what the wired tables and
// transfers remembered. (The link's own objects, its decoder and hooks, are reset by the fixtures of
// the tests that use the link.)
void resetLinkFlags() {
    resetLinkState();
    std::fill(std::begin(gUidInUse), std::end(gUidInUse), false);
    std::fill(&gAddressInUse[0][0], &gAddressInUse[0][0] + (kMaxUsageRoom + 1) * (kMaxUsageDevice + 1),
              false);
    std::fill(std::begin(gBlockBuffer), std::end(gBlockBuffer), 0);
    std::fill(std::begin(gWiredMemoryImage), std::end(gWiredMemoryImage), 0);
}

// What Qt keeps for the user (QSettings in the user's scope, such as the logo editor's folders, and
// the file dialogs' history) goes to a new empty folder for every test: no test reads what the user or
// an earlier test left there, nor writes into the home of whoever runs the suite. Programs a test starts
// take the same folder through XDG_CONFIG_HOME.
void freshUserSettings() {
    static std::unique_ptr<QTemporaryDir> folder;
    folder.reset();
    folder = newTestFolder("child");
    const QString path = folder->path();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path));
    qputenv(kTestSettingsVariable, QFile::encodeName(path));
}

}  // namespace

void resetProgramState() {
    gConfirmExit = false;
    gShowEncodedFields = false;
    gProfileWarningShown = false;
    gLinnSupportEnabled = true;
    gEditAllProfiles = false;
    gMapTogglesEnabled = false;
    gDecodeCanEnabled = false;
    gAudioControlEnabled = false;
    gHelpFilePath.clear();
    gProjectName.clear();
    gCurrentRoom = 0;
    gCurrentScene = 0;
    gFadeRateChannel = -1;
    gDatabasePath.clear();
}

void resetToFreshProgram() {
    if (!QCoreApplication::instance())
        return;
    clearPendingQuit();
    releaseMouse();
    unloadEveryWindow();
    resetProgramState();
    resetLinkFlags();
    TransferActivity::forgetHeld();
    clearRoomMap();
    setMessageBoxService(nullptr);
    setFileDialogService(nullptr);
    setColourDialogService(nullptr);
    setFontDialogService(nullptr);
    setPrinterDialogService(nullptr);
    forgetChosenFolders();
    currentPrinter() = PrinterTarget();
    setClock(nullptr);
    freshProgramFolder();
    freshUserSettings();
}

}  // namespace kestal::test
