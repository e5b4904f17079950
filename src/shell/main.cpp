// Until the main window exists, the program is a small terminal on the interface link: it connects the
// USB-HID interface, else the USB-serial cable, else the configured COM port, shows what the
// installation sends and sends each line typed.
// Usage: "Kivo Zodazivu" [COM port number]      "Kivo Zodazivu" --list-devices
#include "common/message_box.h"
#include "common/project_database.h"
#include "common/settings.h"
#include "common/widget_message_boxes.h"
#include "common/window_registry.h"
#include "link/com_port_link.h"
#include "link/command_channel.h"
#include "link/console_echo.h"
#include "link/ftdi_link.h"
#include "link/link_hooks.h"
#include "link/link_shutdown.h"
#include "link/link_state.h"
#include "link/options_window.h"
#include "link/receive_decoder.h"
#include "link/usb_device_listing.h"
#include "link/usb_hid_link.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextStream>
#include <QVBoxLayout>

using namespace kestal;

namespace {

int listDevices() {
    QTextStream out(stdout);
    for (const QString& line : describeUsbDevices())
        out << line << '\n';
    return 0;
}

// The USB interface, else the cable; with both present the user picks.
void connectUsbLinks() {
    connectUsbHid();
    gFtdiConnected = false;
    ftdiOpen();
    if (gUsbHidConnected && gFtdiConnected) {
        const MessageAnswer answer = showMessage(
            QStringLiteral("Multiple devices detected/selected. Do you want to connect to the KVUSB?"),
            MessageButtons::YesNo, MessageIcon::Question);
        if (answer == MessageAnswer::No) {
            gUsbHidConnected = false;
            closeKVUSB();
        } else {
            ftdiClose();
            gFtdiConnected = false;
        }
    }
    if (!gUsbHidConnected && !gFtdiConnected && !gBridgeConnected)
        gCommPortFound = scanCommPorts(gCommPortAvailable);
    if (gUsbHidConnected)
        sendUsbHidStartReport();
}

// What the main window's loading does for the link: opens the configured COM port when no other link is
// connected, and runs the decoder.
void openConfiguredLink(int port) {
    if (!gUsbHidConnected && !gFtdiConnected && !gBridgeConnected && gCommPortFound && port != 0) {
        gCommPortNumber = port;
        openCommPort(gCommPortNumber, 1200);
    }
    startReceiveTimer(gUsbHidConnected ? 15 : 20);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--list-devices")))
        return listDevices();

    WidgetMessageBoxes boxes;
    setMessageBoxService(&boxes);
    gDatabasePath = programPath(QStringLiteral("Data/lights.mdb"));
    registerCommunicationWindow();

    QMainWindow window;
    window.setObjectName(QStringLiteral("KIVO"));
    window.setWindowTitle(QStringLiteral("Kivo"));
    auto* central = new QWidget(&window);
    auto* layout = new QVBoxLayout(central);
    auto* console = new QPlainTextEdit(central);
    console->setReadOnly(true);
    auto* input = new QLineEdit(central);
    layout->addWidget(console);
    layout->addWidget(input);
    window.setCentralWidget(central);
    window.resize(640, 480);
    QAction* comm = window.menuBar()->addAction(QStringLiteral("&Communication"));
    comm->setObjectName(QStringLiteral("comm"));
    QObject::connect(comm, &QAction::triggered, [] { WindowRegistry::instance<OptionsWindow>()->show(); });

    linkHooks().setStatusPanel = [&window](int, const QString& text) {
        window.statusBar()->showMessage(text);
    };
    QObject::connect(&consoleEcho(), &ConsoleEcho::changed, console,
                     [console] { console->setPlainText(consoleEcho().text()); });
    QObject::connect(input, &QLineEdit::returnPressed, input, [input] {
        sendCommandLine(input->text());
        input->clear();
    });
    const bool portGiven = args.size() > 1;
    auto configuredPort = [&] {
        return portGiven ? args[1].toInt() : WindowRegistry::instance<OptionsWindow>()->commPortNumber();
    };
    linkHooks().reloadMainWindow = [&] {
        openConfiguredLink(WindowRegistry::instance<OptionsWindow>()->commPortNumber());
    };
    bool linkClosed = false;
    linkHooks().quitProgram = [&] {
        linkClosed = true;
        app.quit();
    };
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] {
        stopReceiveTimer();
        if (!linkClosed)
            closeOpenLink();
    });

    connectUsbLinks();
    window.show();
    openConfiguredLink(configuredPort());
    return app.exec();
}
