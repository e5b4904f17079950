// Kestal, the setup program of a Kivo lighting installation.
// Usage: "Kivo Zodazivu" [project database]      "Kivo Zodazivu" --list-devices
// For tests that run the program as a process: KESTAL_MESSAGE_ANSWERS (scripted_message_boxes.h) and
// KESTAL_EXIT_AFTER_STARTUP, which ends the program once the start-up is complete instead of running it,
// and KESTAL_CLOSE_AFTER_STARTUP=<window name>, which then writes the names of the shown windows to
// standard error ("shown windows: KIVO"), closes that window as its close box does and ends the program.
// KESTAL_WINDOW_PICTURES=<folder> saves a picture of every window there instead (scripts/screenshots).
#include "common/design_font.h"
#include "common/file_size_signal.h"
#include "common/message_box.h"
#include "common/widget_colour_dialogs.h"
#include "common/widget_file_dialogs.h"
#include "common/widget_font_dialogs.h"
#include "common/widget_message_boxes.h"
#include "common/widget_printer_dialogs.h"
#include "common/window_fit.h"
#include "common/window_registry.h"
#include "link/usb_device_listing.h"
#include "make_hex_firmware_window.h"
#include "program_exit.h"
#include "program_subsystems.h"
#include "reception/reception_registration.h"
#include "scripted_message_boxes.h"
#include "startup.h"
#include "window_pictures.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTextStream>
#include <QWidget>
#include <memory>

using namespace kestal;

namespace {

constexpr char kExitAfterStartupVariable[] = "KESTAL_EXIT_AFTER_STARTUP";
constexpr char kCloseAfterStartupVariable[] = "KESTAL_CLOSE_AFTER_STARTUP";

int listDevices() {
    QTextStream out(stdout);
    for (const QString& line : describeUsbDevices())
        out << line << '\n';
    return 0;
}

std::unique_ptr<MessageBoxService> programMessageBoxes() {
    const QString answers = qEnvironmentVariable(kMessageAnswersVariable);
    if (!answers.isEmpty())
        return std::make_unique<ScriptedMessageBoxes>(answers);
    return std::make_unique<WidgetMessageBoxes>();
}

// The exit status: the program's own when the close quit it, else 0.
int closeWindowAfterStartup(const QString& name) {
    QStringList shown;
    for (const QWidget* window : WindowRegistry::loadedWindows()) {
        if (window->isVisible())
            shown.append(window->objectName());
    }
    shown.sort();
    QTextStream(stderr) << "shown windows: " << shown.join(u' ') << '\n';
    if (QWidget* window = WindowRegistry::byName(name))
        window->close();
    return programExit().isRequested() ? programExit().status() : 0;
}

}  // namespace

int main(int argc, char** argv) {
    ignoreFileSizeSignal();
    QApplication app(argc, argv);
    // The program ends only the orderly way (the main window's quit), never because a reload of the
    // main window closed the last visible window for a moment.
    QApplication::setQuitOnLastWindowClosed(false);
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    if (arguments == QStringList{QStringLiteral("--list-devices")})
        return listDevices();
    // Before any window: every window is laid out for the program's font, and within the screen.
    const QSize room = windowRoom(QGuiApplication::primaryScreen());
    applyDesignFont(configuredFontPointSize(), room);
    keepWindowsWithin(room);

    const std::unique_ptr<MessageBoxService> boxes = programMessageBoxes();
    setMessageBoxService(boxes.get());
    WidgetFileDialogs fileDialogs;
    setFileDialogService(&fileDialogs);
    WidgetFontDialogs fontDialogs;
    setFontDialogService(&fontDialogs);
    WidgetColourDialogs colourDialogs;
    setColourDialogService(&colourDialogs);
    WidgetPrinterDialogs printerDialogs;
    setPrinterDialogService(&printerDialogs);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { programExit().shutDown(); });
    registerProgramSubsystems();

    StartupSeams seams = defaultStartupSeams();
    seams.firmwareWindow = makeFirmwareBatchWindow;
    seams.receptionDesk = receptionDeskStartupSeam();
    StartUp startUp(arguments, QFileInfo(QCoreApplication::applicationFilePath()).fileName(), seams);
    const StartupResult started = startUp.run();
    int status = started.exitStatus;
    if (started.runEventLoop && qEnvironmentVariableIsSet(kWindowPicturesVariable))
        status = saveWindowPictures(qEnvironmentVariable(kWindowPicturesVariable));
    else if (started.runEventLoop && qEnvironmentVariableIsSet(kCloseAfterStartupVariable))
        status = closeWindowAfterStartup(qEnvironmentVariable(kCloseAfterStartupVariable));
    else if (started.runEventLoop && !qEnvironmentVariableIsSet(kExitAfterStartupVariable))
        status = app.exec();
    programExit().shutDown();
    WindowRegistry::destroyAll();
    setPrinterDialogService(nullptr);
    setColourDialogService(nullptr);
    setFontDialogService(nullptr);
    setFileDialogService(nullptr);
    setMessageBoxService(nullptr);
    return status;
}
