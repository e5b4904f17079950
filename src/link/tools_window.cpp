/*
 * Builds the link window and wires its buttons to the discovery, the UDP test socket, the socket
 * report and the download hooks. Discovery results come back through entriesChanged, which refills
 * the list, and datagrams through the test socket's received signal, which fills the read-only
 * field. Both UDP tests resolve the configured bridge address anew on each click. The download
 * buttons and the socket handle depend on hooks that other code supplies.
 */
#include "tools_window.h"

#include "bridge_connection.h"
#include "bridge_discovery.h"
#include "bridge_settings.h"
#include "common/message_box.h"
#include "common/windows1252.h"
#include "host_lookup.h"
#include "link_hooks.h"
#include "socket_options.h"
#include "udp_test_datagrams.h"
#include "udp_test_socket.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace kestal {

namespace {

// The parent owns the button, so the caller needs the pointer only for the layout and the
// connection.
QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* created = new QPushButton(QString::fromLatin1(caption), parent);
    created->setObjectName(QString::fromLatin1(name));
    return created;
}

}  // namespace

// Every child gets this window as its parent, so Qt deletes them with it and no destructor is
// needed.
ToolsWindow::ToolsWindow(QWidget* parent)
    : QWidget(parent),
      bridges_(new QListWidget(this)),
      hexText_(new QLineEdit(this)),
      received_(new QLineEdit(this)),
      lblProgress_(new QLabel(this)),
      testSocket_(new UdpTestSocket(this)) {
    setObjectName(QStringLiteral("Tools"));
    setWindowTitle(QStringLiteral("Tools"));
    auto* note = new QLabel(QStringLiteral("This Form is not normally displayed"), this);
    note->setObjectName(QStringLiteral("Label1"));
    bridges_->setObjectName(QStringLiteral("lstBridges"));
    hexText_->setObjectName(QStringLiteral("Text2"));
    // Two hex digits make one payload byte, so a payload of 4 bytes takes 8 characters.
    hexText_->setMaxLength(2 * kMaxUdpTestPayloadBytes);
    received_->setObjectName(QStringLiteral("Text3"));
    received_->setReadOnly(true);
    auto* findBridge = button(this, "cmdFindBridge", "FindBridge");
    auto* sendR = button(this, "cmdSendUdp", "sendUDPR");
    auto* sendS = button(this, "cmdSendUdpS", "sendUDPS");
    auto* testUdp = button(this, "cmdTestUdp", "TestUDP");
    auto* socketInfo = button(this, "Command1", "socket info");
    // Developer downloads: maintenance provides what they do.
    auto* getUpdate = button(this, "cmdGetUpdate", "get update");
    auto* getWeb = button(this, "cmdGetWeb", "Get Latest Version");
    auto* upgrade = button(this, "cmdUpgrade", "upgrade");
    lblProgress_->setObjectName(QStringLiteral("lblProgress"));
    // Without this QLabel would guess the format, and progress text that looks like markup would
    // be rendered instead of shown as written.
    lblProgress_->setTextFormat(Qt::PlainText);

    auto* layout = new QGridLayout(this);
    layout->addWidget(note, 0, 0, 1, 3);
    layout->addWidget(bridges_, 1, 0, 1, 3);
    layout->addWidget(findBridge, 2, 0);
    layout->addWidget(testUdp, 2, 1);
    layout->addWidget(socketInfo, 2, 2);
    layout->addWidget(hexText_, 3, 0);
    layout->addWidget(sendR, 3, 1);
    layout->addWidget(sendS, 3, 2);
    layout->addWidget(received_, 4, 0, 1, 3);
    layout->addWidget(getUpdate, 5, 0);
    layout->addWidget(getWeb, 5, 1);
    layout->addWidget(upgrade, 5, 2);
    layout->addWidget(lblProgress_, 6, 0, 1, 3);

    connect(findBridge, &QPushButton::clicked, this, &ToolsWindow::findBridgeClicked);
    connect(sendR, &QPushButton::clicked, this, [this] { sendTestDatagram('R'); });
    connect(sendS, &QPushButton::clicked, this, [this] { sendTestDatagram('S'); });
    connect(testUdp, &QPushButton::clicked, this, &ToolsWindow::testUdpClicked);
    connect(socketInfo, &QPushButton::clicked, this, &ToolsWindow::socketInfoClicked);
    // The hooks are read at the click, not here, so one that is set after this window was built
    // still takes effect.
    connect(getUpdate, &QPushButton::clicked, this, [] { callHook(linkHooks().getUpdateClicked); });
    connect(getWeb, &QPushButton::clicked, this, [] { callHook(linkHooks().getLatestVersionClicked); });
    connect(upgrade, &QPushButton::clicked, this, [] { callHook(linkHooks().upgradeClicked); });
    connect(testSocket_, &UdpTestSocket::received, received_, &QLineEdit::setText);
    // The discovery is shared and not owned by this window; with this as the receiver, Qt drops
    // the connection when the window is destroyed.
    connect(&bridgeDiscovery(), &BridgeDiscovery::entriesChanged, this, &ToolsWindow::showDiscoveryList);
    // The signal reports later changes only; this call shows what was found before the window
    // existed.
    showDiscoveryList();
    // A newly loaded link window connects to the chosen or configured bridge again, not to the address
    // an earlier connection used.
    forgetLastBridgeIp();
}

void ToolsWindow::setProgressText(const QString& text) {
    lblProgress_->setText(text);
}

void ToolsWindow::showDiscoveryList() {
    // The list is rebuilt from scratch, which keeps entries from doubling but also drops the
    // user's selection.
    bridges_->clear();
    bridges_->addItems(bridgeDiscovery().entries());
}

void ToolsWindow::findBridgeClicked() {
    bridgeDiscovery().findBridge();
}

void ToolsWindow::sendTestDatagram(char kind) {
    QPointer<ToolsWindow> self(this);
    const QString address = resolveIpv4Address(configuredBridgeSettings().address);
    // The window may be destroyed during the address lookup. Going on would then read testSocket_
    // and hexText_ through a dangling this.
    if (!self)
        return;
    // Any kind other than 'R' is sent as S. The hex text is read after the lookup, so an edit made
    // meanwhile is what goes out.
    testSocket_->send(kind == 'R' ? UdpTestKind::R : UdpTestKind::S, hexText_->text(), address);
}

void ToolsWindow::testUdpClicked() {
    // The datagram is built before the lookup, while the port is read after it. Nothing past the
    // lookup touches a member of this window, so no guard like the one in sendTestDatagram() is
    // needed.
    const QByteArray datagram = udpCheckDatagram(toWindows1252(udpTestText()));
    const QString address = resolveIpv4Address(configuredBridgeSettings().address);
    bridgeDiscovery().sendFromReplyPort(datagram, address, udpTestPort());
}

void ToolsWindow::socketInfoClicked() {
    // The hook may be unset; that and a handle of 0 both end in "No Socket", and no option is
    // read.
    const qintptr handle = linkHooks().downloadSocketHandle ? linkHooks().downloadSocketHandle() : 0;
    showMessage(handle == 0 ? QStringLiteral("No Socket") : socketOptionsReport(handle));
}

}  // namespace kestal
