/*
 * Joins a small terminal window to the link. The console mirrors the text held by consoleEcho(),
 * and a typed line goes out through sendCommandLine(). load() reads the link's global flags, opens
 * the configured COM port only when nothing else is connected, then starts or stops the receive
 * timer to match the result. The link reaches the window through the hooks registered at the end,
 * which find it in WindowRegistry.
 */
#include "placeholder_main_window.h"

#include "common/window_registry.h"
#include "link/com_port_link.h"
#include "link/command_channel.h"
#include "link/console_echo.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/options_window.h"
#include "link/receive_decoder.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QVBoxLayout>

namespace kestal {

namespace {

constexpr int kPanelCount = 2;
constexpr int kUsbHidPollMs = 15;
constexpr int kOtherLinkPollMs = 20;
constexpr int kCommPortStartBaud = 1200;

bool usbOrCableOrBridgeConnected() {
    return gUsbHidConnected || gFtdiConnected || gBridgeConnected;
}

}  // namespace

PlaceholderMainWindow::PlaceholderMainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("KIVO"));
    setWindowTitle(QStringLiteral("Kivo"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    console_ = new QPlainTextEdit(central);
    console_->setReadOnly(true);
    input_ = new QLineEdit(central);
    layout->addWidget(console_);
    layout->addWidget(input_);
    setCentralWidget(central);
    resize(640, 480);
    // Callers number the panels from 1, so panels_[0] is named "StatusBar_1". The first panel has
    // stretch 0 and keeps its natural width; the second has stretch 1 and takes the room left
    // over.
    for (int i = 0; i < kPanelCount; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QStringLiteral("StatusBar_%1").arg(i + 1));
        statusBar()->addWidget(panels_[i], i == 0 ? 0 : 1);
    }
    QAction* comm = menuBar()->addAction(QStringLiteral("&Communication"));
    comm->setObjectName(QStringLiteral("comm"));
    connect(comm, &QAction::triggered, this, [] { WindowRegistry::instance<OptionsWindow>()->show(); });
    // Each change replaces the whole console text with the echo's own, so the window keeps no
    // second copy that could drift from it.
    connect(&consoleEcho(), &ConsoleEcho::changed, console_,
            [this] { console_->setPlainText(consoleEcho().text()); });
    connect(input_, &QLineEdit::returnPressed, input_, [this] {
        sendCommandLine(input_->text());
        input_->clear();
    });
}

PlaceholderMainWindow::~PlaceholderMainWindow() = default;

void PlaceholderMainWindow::load() {
    const int configuredPort = WindowRegistry::instance<OptionsWindow>()->commPortNumber();
    // Port number 0 counts as no port configured. A USB, cable or bridge connection leaves the COM
    // port alone even when one is configured.
    if (!usbOrCableOrBridgeConnected() && gCommPortFound && configuredPort != 0) {
        gCommPortNumber = configuredPort;
        openCommPort(gCommPortNumber, kCommPortStartBaud);
    }
    // The flags are read again here because openCommPort() may just have changed gCommPortOpen. If
    // the port did not open and nothing else is connected, polling is stopped. USB HID sets the
    // pace at 15 ms even if another link flag is also set; otherwise it is 20 ms.
    if (usbOrCableOrBridgeConnected() || gCommPortOpen)
        startReceiveTimer(gUsbHidConnected ? kUsbHidPollMs : kOtherLinkPollMs);
    else
        stopReceiveTimer();
}

// Numbers outside 1 to 2 are ignored; panel 2 writes panels_[1].
void PlaceholderMainWindow::setStatusPanel(int panel, const QString& text) {
    if (panel >= 1 && panel <= kPanelCount)
        panels_[panel - 1]->setText(text);
}

QString PlaceholderMainWindow::statusPanel(int panel) const {
    return panel >= 1 && panel <= kPanelCount ? panels_[panel - 1]->text() : QString();
}

void registerPlaceholderMainWindowHooks() {
    LinkHooks& hooks = linkHooks();
    // Writing a panel creates the window without loading it.
    hooks.setStatusPanel = [](int panel, const QString& text) {
        WindowRegistry::instance<PlaceholderMainWindow>()->setStatusPanel(panel, text);
    };
    hooks.reloadMainWindow = [] { WindowRegistry::instance<PlaceholderMainWindow>()->load(); };
    // Uses loaded() rather than instance(), so enabling or disabling never creates a window; with
    // none loaded the call does nothing.
    hooks.setMainWindowEnabled = [](bool enabled) {
        if (auto* window = WindowRegistry::loaded<PlaceholderMainWindow>())
            window->setEnabled(enabled);
    };
}

void showPlaceholderMainWindow() {
    auto* window = WindowRegistry::instance<PlaceholderMainWindow>();
    // Loading comes first, so the port and the polling are settled before the window appears. It
    // runs on every call, also when the window already exists.
    window->load();
    window->show();
}

void hidePlaceholderMainWindow() {
    if (auto* window = WindowRegistry::loaded<PlaceholderMainWindow>())
        window->hide();
}

}  // namespace kestal
