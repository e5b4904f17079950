/*
 * Plays the discovery side of a bridge on a loopback UDP socket. Each arriving datagram is
 * recorded with its sender's port, and an exact "DX" is then answered with the prepared replies.
 */
#include "sim_discovery_responder.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace kestal::sim {

SimDiscoveryResponder::SimDiscoveryResponder(quint16 port, QObject* parent)
    : QObject(parent), socket_(new QUdpSocket(this)) {
    // With port 0 the system picks the port, and port() then reports the one really bound.
    socket_->bind(QHostAddress::LocalHost, port);
    connect(socket_, &QUdpSocket::readyRead, this, &SimDiscoveryResponder::readDatagrams);
}

quint16 SimDiscoveryResponder::port() const {
    return socket_->localPort();
}

void SimDiscoveryResponder::sendTo(const QByteArray& datagram, quint16 port) {
    socket_->writeDatagram(datagram, QHostAddress::LocalHost, port);
}

void SimDiscoveryResponder::readDatagrams() {
    // One readyRead may stand for several datagrams, so the queue is emptied each time.
    while (socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram();
        // Recorded before the "DX" test, so other datagrams are kept too; the same index in both
        // lists belongs to the same datagram.
        received_.append(datagram.data());
        senderPorts_.append(static_cast<quint16>(datagram.senderPort()));
        // Answers go back only to loopback senders.
        if (datagram.data() != QByteArrayLiteral("DX") || !datagram.senderAddress().isLoopback())
            continue;
        for (const QByteArray& reply : std::as_const(replies_))
            socket_->writeDatagram(reply, datagram.senderAddress(),
                                   static_cast<quint16>(datagram.senderPort()));
    }
}

}  // namespace kestal::sim
