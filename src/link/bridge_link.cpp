#include "bridge_link.h"

#include "bridge_connection.h"
#include "bridge_socket_state.h"
#include "bridge_state.h"
#include "command_channel.h"
#include "common/clock.h"
#include "common/message_box.h"
#include "common/wait.h"
#include "gesture_count.h"
#include "interface_address.h"
#include "link_comeback.h"
#include "link_hooks.h"
#include "link_state.h"
#include "owed_replies.h"
#include "receive_decoder.h"

#include <sys/socket.h>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>

namespace kestal {

namespace {

// Texts sent while a reconnection runs wait for it; beyond this many the oldest are dropped.
constexpr int kMaxHeldTexts = 64;
// What the socket takes from the network before the decoder has read it: a bridge that sends faster
// than the program decodes is held back by the network's own flow control, not by the program's memory.
constexpr qint64 kReadBufferBytes = 256 * 1024;

class FlagScope {
  public:
    explicit FlagScope(bool& flag) : flag_(flag), previous_(std::exchange(flag, true)) {}
    ~FlagScope() { flag_ = previous_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

  private:
    bool& flag_;
    bool previous_;
};

}  // namespace

BridgeLink::BridgeLink() : socket_(new QTcpSocket(this)) {
    watchUserGestures();
    socket_->setReadBufferSize(kReadBufferBytes);
    connect(socket_, &QTcpSocket::readyRead, this, [] { receiveEvent(); });
    connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
        if (socket_->bytesToWrite() == 0)
            sendPending_ = false;
    });
    connect(socket_, &QTcpSocket::connected, this, [this] {
        wasConnected_ = true;
        lost_ = false;
        failedForGesture_.reset();
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        failed_ = true;
        hostNotFound_ = error == QAbstractSocket::HostNotFoundError;
    });
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        const bool lost = std::exchange(wasConnected_, false) && !closing_;
        if (lost) {
            lost_ = true;
            connectionClosedByBridge();
        }
    });
}

BridgeLink::~BridgeLink() = default;

bool BridgeLink::isConnected() const {
    return gBridgeConnected;
}

int BridgeLink::socketState() const {
    switch (socket_->state()) {
        case QAbstractSocket::UnconnectedState:
            return failed_ ? kSocketError : kSocketClosed;
        case QAbstractSocket::HostLookupState:
            return kSocketResolvingHost;
        case QAbstractSocket::ConnectingState:
            return kSocketConnecting;
        case QAbstractSocket::ConnectedState:
            return kSocketConnected;
        case QAbstractSocket::BoundState:
            return kSocketOpen;
        case QAbstractSocket::ListeningState:
            return kSocketListening;
        case QAbstractSocket::ClosingState:
            return kSocketPeerClosing;
    }
    return kSocketError;
}

void BridgeLink::startConnecting(const QString& host, quint16 port) {
    close();
    failed_ = hostNotFound_ = false;
    ++attempts_;
    socket_->connectToHost(host, port);
}

void BridgeLink::close() {
    FlagScope closing(closing_);
    socket_->abort();
    wasConnected_ = false;
    lost_ = false;
    failed_ = hostNotFound_ = false;
    readdressOwed_ = false;
}

void BridgeLink::resetConnection() {
    FlagScope closing(closing_);
    // A close with a zero linger time resets the connection: the system drops what it has not sent
    // instead of sending it on once the bridge reads again.
    const struct linger reset = {1, 0};
    const qintptr handle = socket_->socketDescriptor();
    if (handle >= 0)
        ::setsockopt(static_cast<int>(handle), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    socket_->abort();
    wasConnected_ = false;
}

void BridgeLink::dropPendingOutput() {
    if (socket_->state() != QAbstractSocket::ConnectedState || reconnecting_)
        return;
    const QHostAddress peer = socket_->peerAddress();
    const quint16 port = socket_->peerPort();
    resetConnection();
    failed_ = hostNotFound_ = false;
    readdressOwed_ = true;
    socket_->connectToHost(peer, port);
    waitUntil(
        [this] {
            return socket_->state() == QAbstractSocket::ConnectedState ||
                   socket_->state() == QAbstractSocket::UnconnectedState;
        },
        clock().nowMs() + kBridgeConnectTimeoutMs);
    // A bridge that cannot be reached now is lost as any other: the next text reconnects and says so.
    if (socket_->state() != QAbstractSocket::ConnectedState) {
        FlagScope closing(closing_);
        socket_->abort();
        wasConnected_ = false;
        readdressOwed_ = false;
        lost_ = true;
    }
}

QString BridgeLink::peerAddress() const {
    bool isIpv4 = false;
    const quint32 ipv4 = socket_->peerAddress().toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4).toString() : socket_->peerAddress().toString();
}

bool BridgeLink::collectReceived(QByteArray& received) {
    if (socket_->isOpen())
        received += socket_->readAll();
    return true;
}

void BridgeLink::sendText(const QByteArray& bytes) {
    if (socket_->state() == QAbstractSocket::ConnectedState) {
        if (std::exchange(readdressOwed_, false))
            readdressAndSend(bytes);
        else if (!writeAndWait(bytes))
            noteTextRefused();
        return;
    }
    if (reconnecting_) {
        // One reconnection at a time: this text goes out once it has succeeded, or is dropped with it.
        // Until then it is owed no answer.
        withdrawLinesSent(static_cast<int>(bytes.count('\r')));
        if (heldTexts_.size() >= kMaxHeldTexts) {
            heldTexts_.removeFirst();
            noteTextRefused();
        }
        heldTexts_.append(bytes);
        return;
    }
    // The bridge could not be reached for this gesture: the rest of it costs no second wait or word.
    if (failedForGesture_ == userGestureCount()) {
        withdrawLinesSent(static_cast<int>(bytes.count('\r')));
        noteTextRefused();
        return;
    }
    reconnectAndSend(bytes);
}

bool BridgeLink::writeAndWait(const QByteArray& bytes) {
    if (socket_->state() != QAbstractSocket::ConnectedState)
        return false;
    sendPending_ = true;
    socket_->write(bytes);
    noteTextWritten(bytes);
    const qint64 deadline = clock().nowMs() + kBridgeSendTimeoutMs;
    waitUntil([this] { return !sendPending_ || socket_->state() != QAbstractSocket::ConnectedState; },
              deadline);
    // Still in the socket's hands when the connection ended: it never reached the bridge.
    return !sendPending_ || socket_->state() == QAbstractSocket::ConnectedState;
}

void BridgeLink::writeOwed(const QByteArray& bytes) {
    LinkComeback::noteKeptText(bytes);
    if (!writeAndWait(bytes))
        noteTextRefused();
}

void BridgeLink::reconnectAndSend(const QByteArray& kept) {
    FlagScope reconnecting(reconnecting_);
    heldTexts_.clear();
    LinkComeback comeback;
    // A bridge that is back is simply connected again: the user was told of its loss when it happened.
    if (!reconnectBridgeQuietly()) {
        callHook(linkHooks().setStatusPanel, 1, QStringLiteral("Disconnected"));
        showMessage(
            QStringLiteral(
                "Warning: The connection to the Kivo Bridge has been lost.  Attempting to reconnect."),
            MessageButtons::Ok, MessageIcon::Information);
        tcpBridgeInit();
        processPendingEvents();
    }
    if (socket_->state() == QAbstractSocket::ConnectedState) {
        comeback.readdress([this](const QByteArray& bytes) { writeAndWait(bytes); }, kept);
        writeOwed(kept);
        while (!heldTexts_.isEmpty())
            writeOwed(heldTexts_.takeFirst());
        return;
    }
    lost_ = true;
    // Taken after the reconnection's own boxes were answered: the clicks on them begin no gesture.
    failedForGesture_ = userGestureCount();
    noteTextRefused();
    for (qsizetype held = heldTexts_.size(); held > 0; --held)
        noteTextRefused();
    heldTexts_.clear();
}

void BridgeLink::readdressAndSend(const QByteArray& kept) {
    LinkComeback comeback;
    comeback.readdress([this](const QByteArray& bytes) { writeAndWait(bytes); }, kept);
    writeOwed(kept);
}

void BridgeLink::connectionClosedByBridge() {
    if (gExiting)
        return;
    callHook(linkHooks().setStatusPanel, 1, QStringLiteral("Disconnected"));
    const MessageAnswer answer =
        showMessage(QStringLiteral("warning: The connection to the Kivo Bridge has been lost."),
                    MessageButtons::OkCancel, MessageIcon::Information);
    if (answer != MessageAnswer::Cancel)
        return;
    if (showMessage(QStringLiteral("Exit program?"), MessageButtons::YesNo, MessageIcon::Question,
                    QStringLiteral("Exit warn")) == MessageAnswer::Yes) {
        if (linkHooks().endProgram)
            linkHooks().endProgram();
        else
            QCoreApplication::exit(0);
    }
}

BridgeLink& bridgeLink() {
    static BridgeLink* link = new BridgeLink();
    return *link;
}

}  // namespace kestal
