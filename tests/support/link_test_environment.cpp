#include "link_test_environment.h"

#include "common/settings.h"
#include "link/com_port_link.h"
#include "link/console_echo.h"
#include "link/link.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"

#include <QSerialPort>

namespace kestal::test {

namespace {

void clearLinkGlobals() {
    resetLinkState();
    receiveDecoder().reset();
    stopReceiveTimer();
    linkHooks() = LinkHooks();
    consoleEcho().setText(QString());
    for (LinkKind kind : {LinkKind::UsbHid, LinkKind::Ftdi, LinkKind::Bridge})
        installLink(kind, nullptr);
    if (installedLink(LinkKind::ComPort))
        comPortLink().close();
}

}  // namespace

LinkTestEnvironment::LinkTestEnvironment() {
    qputenv(kProgramFolderVariable, programFolder.path().toLocal8Bit());
    clearLinkGlobals();
}

LinkTestEnvironment::~LinkTestEnvironment() {
    clearLinkGlobals();
    qunsetenv(kProgramFolderVariable);
}

void LinkTestEnvironment::mapCommPort(int port, const QString& devicePath) {
    setSetting(QStringLiteral("ComPorts/COM%1").arg(port), devicePath);
}

}  // namespace kestal::test
