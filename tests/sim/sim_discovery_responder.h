#pragma once
// A bridge's discovery side on loopback: it answers each "DX" request with the replies a test gives,
// and records every datagram it receives (discovery requests and the network test datagrams).
#include <QByteArray>
#include <QList>
#include <QObject>

class QUdpSocket;

namespace kestal::sim {

class SimDiscoveryResponder : public QObject {
    Q_OBJECT
  public:
    // Listens on 127.0.0.1; port 0 picks a free one.
    explicit SimDiscoveryResponder(quint16 port = 0, QObject* parent = nullptr);
    quint16 port() const;

    // Each "DX" request is answered with these replies, one datagram each, in this order.
    void setReplies(const QList<QByteArray>& replies) { replies_ = replies; }
    // Every datagram received, and the port it came from.
    const QList<QByteArray>& received() const { return received_; }
    const QList<quint16>& senderPorts() const { return senderPorts_; }
    // Sends a datagram to a loopback port.
    void sendTo(const QByteArray& datagram, quint16 port);

  private:
    void readDatagrams();

    QUdpSocket* socket_;
    QList<QByteArray> replies_;
    QList<QByteArray> received_;
    QList<quint16> senderPorts_;
};

}  // namespace kestal::sim
