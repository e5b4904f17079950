/*
 * Sends a hand-made test datagram and reports whatever arrives on the same socket as display text.
 * send() binds the one socket anew for its kind, and from then on readyRead drives
 * readDatagrams(), which emits received() once per datagram.
 */
#include "udp_test_socket.h"

#include "bridge_settings.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace kestal {

namespace {

// A test reply is shown up to this many bytes.
constexpr qint64 kMaxShownDatagramBytes = 1024;

}  // namespace

UdpTestSocket::UdpTestSocket(QObject* parent) : QObject(parent), socket_(new QUdpSocket(this)) {
    connect(socket_, &QUdpSocket::readyRead, this, &UdpTestSocket::readDatagrams);
}

void UdpTestSocket::send(UdpTestKind kind, const QString& hexText, const QString& ipv4Address) {
    const QByteArray datagram = udpTestDatagram(kind, hexText);
    // A bound socket must be closed before it can take the other kind's local port. Binding comes
    // before the address check, so an empty address still leaves the socket listening.
    socket_->close();
    socket_->bind(QHostAddress::AnyIPv4, kind == UdpTestKind::R ? udpTestLocalPortR() : udpTestLocalPortS());
    if (!ipv4Address.isEmpty())
        socket_->writeDatagram(datagram, QHostAddress(ipv4Address), udpTestPort());
}

void UdpTestSocket::readDatagrams() {
    // Read until nothing is pending: QUdpSocket does not signal readyRead again while a datagram
    // waits unread.
    while (socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram(kMaxShownDatagramBytes);
        // An IPv4 sender reported in IPv6-mapped form converts as well and is shown in dotted
        // form; other addresses keep their own text.
        bool isIpv4 = false;
        const quint32 ipv4 = datagram.senderAddress().toIPv4Address(&isIpv4);
        const QString sender = isIpv4 ? QHostAddress(ipv4).toString() : datagram.senderAddress().toString();
        Q_EMIT received(udpReceiveDisplay(sender, datagram.data()));
    }
}

}  // namespace kestal
