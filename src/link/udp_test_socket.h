#pragma once
// The test socket of the link window's network tools: it sends the 'R' and 'S' test datagrams to the
// bridge and shows the last datagram that comes back.
#include "udp_test_datagrams.h"

#include <QObject>

class QUdpSocket;

namespace kestal {

class UdpTestSocket : public QObject {
    Q_OBJECT
  public:
    explicit UdpTestSocket(QObject* parent = nullptr);

    // Builds the datagram from `hexText` and sends it to the test port of `ipv4Address`, from the local
    // port of its kind; the socket then shows what comes back. An empty address sends nothing.
    void send(UdpTestKind kind, const QString& hexText, const QString& ipv4Address);

  Q_SIGNALS:
    // The display text of a datagram received on the test socket.
    void received(const QString& display);

  private:
    void readDatagrams();

    QUdpSocket* socket_;
};

}  // namespace kestal
