/*
 * Sends the discovery request over one UDP socket and turns the datagrams that come back into list
 * entries. Binding the reply port begins a new listening: it raises session_ and empties names_,
 * and the socket stays bound after findBridge returns. Arriving data runs listPendingReplies,
 * which drains the socket but may wait for a name lookup, so a close or rebind can fall in the
 * middle of an entry; the session number taken before the read reveals that.
 */
#include "bridge_discovery.h"

#include "bridge_settings.h"
#include "common/clock.h"
#include "common/wait.h"
#include "discovery_reply.h"
#include "host_lookup.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace kestal {

namespace {

QString ipv4Text(const QHostAddress& address) {
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4).toString() : address.toString();
}

}  // namespace

BridgeDiscovery::BridgeDiscovery() : socket_(new QUdpSocket(this)) {
    connect(socket_, &QUdpSocket::readyRead, this, &BridgeDiscovery::listPendingReplies);
}

BridgeDiscovery::~BridgeDiscovery() = default;

void BridgeDiscovery::clearEntries() {
    entries_.clear();
    Q_EMIT entriesChanged();
}

void BridgeDiscovery::close() {
    ++session_;
    socket_->close();
}

void BridgeDiscovery::bindReplyPort() {
    close();
    names_.clear();
    socket_->bind(QHostAddress::AnyIPv4, discoveryReplyPort());
}

void BridgeDiscovery::findBridge() {
    clearEntries();
    bindReplyPort();
    const QHostAddress target(discoveryAddress());
    if (!target.isNull())
        socket_->writeDatagram(QByteArrayLiteral("DX"), target, discoveryPort());
    const qint64 sentAt = clock().nowMs();
    // The condition is never met, so the wait lasts its full time while readyRead lists the
    // replies.
    waitUntil([] { return false; }, sentAt + kDiscoveryListenMs);
}

void BridgeDiscovery::sendFromReplyPort(const QByteArray& datagram, const QString& hostAddress,
                                        quint16 port) {
    bindReplyPort();
    const QHostAddress target(hostAddress);
    if (!target.isNull())
        socket_->writeDatagram(datagram, target, port);
}

void BridgeDiscovery::listPendingReplies() {
    // Listing a reply may wait for a name lookup; replies arriving meanwhile are taken by this loop
    // afterwards, in their order of arrival.
    if (listing_)
        return;
    listing_ = true;
    while (socket_->state() == QAbstractSocket::BoundState && socket_->hasPendingDatagrams()) {
        const quint64 session = session_;
        // Read even when the list is full: a datagram left in the socket would keep
        // hasPendingDatagrams true and the loop would never end.
        const QNetworkDatagram datagram = socket_->receiveDatagram(kMaxDiscoveryReplyBytes);
        if (entries_.size() >= kMaxDiscoveryEntries)
            continue;
        QString entry = discoveryEntry(ipv4Text(datagram.senderAddress()), datagram.data());
        if (const auto lookupText = textAfterAt(entry))
            entry = withHostName(entry, hostNameFor(*lookupText));
        if (session != session_)
            continue;
        entries_.append(entry);
        Q_EMIT entriesChanged();
    }
    listing_ = false;
}

QString BridgeDiscovery::hostNameFor(const QString& address) {
    const auto known = names_.constFind(address);
    if (known != names_.constEnd())
        return *known;
    const QString name = reverseDnsLookup(address);
    names_.insert(address, name);
    return name;
}

BridgeDiscovery& bridgeDiscovery() {
    static BridgeDiscovery* discovery = new BridgeDiscovery();
    return *discovery;
}

}  // namespace kestal
