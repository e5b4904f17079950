// Until the main window exists, the program is a small terminal on the COM port link: it shows what
// the installation sends and sends each line typed. Usage: "Kivo Zodazivu" [COM port number, default 1]
#include "common/widget_message_boxes.h"
#include "link/com_port_link.h"
#include "link/command_channel.h"
#include "link/console_echo.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace kestal;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    WidgetMessageBoxes boxes;
    setMessageBoxService(&boxes);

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

    linkHooks().setStatusPanel = [&window](int, const QString& text) {
        window.statusBar()->showMessage(text);
    };
    QObject::connect(&consoleEcho(), &ConsoleEcho::changed, console,
                     [console] { console->setPlainText(consoleEcho().text()); });
    QObject::connect(input, &QLineEdit::returnPressed, input, [input] {
        sendCommandLine(input->text());
        input->clear();
    });

    window.show();
    int port = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1;
    gCommPortFound = scanCommPorts(gCommPortAvailable);
    if (gCommPortFound && openCommPort(port, 1200))
        startReceiveTimer(20);
    return app.exec();
}
