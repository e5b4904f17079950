#include "link_test_environment.h"

#include "loopback_settings.h"

#include "common/settings.h"
#include "link/com_port_link.h"
#include "link/console_echo.h"
#include "link/link.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"

#include <gtest/gtest.h>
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

// The environments alive (they nest), and the message handler there was before the outermost.
int gEnvironments = 0;
QtMessageHandler gPreviousHandler = nullptr;

// A transfer guard that says it was left without end() comes from a way out of a transfer that forgot
// its end: only a test of that way out expects it, and that test captures the message itself
// (captured_messages.h).
void failTransfersLeftWithoutEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtDebugMsg && text.contains(QLatin1String("left without end()"))) {
        ADD_FAILURE() << text.toStdString();
        return;
    }
    if (gPreviousHandler)
        gPreviousHandler(type, context, text);
}

}  // namespace

LinkTestEnvironment::LinkTestEnvironment() {
    if (gEnvironments++ == 0)
        gPreviousHandler = qInstallMessageHandler(failTransfersLeftWithoutEnd);
    inUse_.emplace(programFolder.path());
    if (!inUse_->isReady())
        ADD_FAILURE() << "the test program folder's kestal.ini could not be written";
    clearLinkGlobals();
}

LinkTestEnvironment::~LinkTestEnvironment() {
    clearLinkGlobals();
    inUse_.reset();
    if (--gEnvironments == 0)
        qInstallMessageHandler(gPreviousHandler);
}

void LinkTestEnvironment::mapCommPort(int port, const QString& devicePath) {
    setSetting(QStringLiteral("ComPorts/COM%1").arg(port), devicePath);
}

}  // namespace kestal::test
