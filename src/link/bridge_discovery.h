#pragma once
// Finding the bridges on the local network: a discovery request is sent from the reply port, and
// every reply that arrives there becomes an entry of the discovery list.
#include <QHash>
#include <QObject>
#include <QStringList>

class QUdpSocket;

namespace kestal {

// How long findBridge listens after its request.
inline constexpr qint64 kDiscoveryListenMs = 500;

class BridgeDiscovery : public QObject {
    Q_OBJECT
  public:
    BridgeDiscovery();
    ~BridgeDiscovery() override;

    // Empties the list, binds the reply port, sends "DX" and lists replies for kDiscoveryListenMs.
    // Replies that come later are listed until the socket is closed or bound again. Failures (the port
    // taken, no route) are not reported: then simply nothing is listed.
    void findBridge();
    // Stops listening.
    void close();
    // Sends a datagram from the reply port (bound anew) to host:port; replies are listed as above.
    void sendFromReplyPort(const QByteArray& datagram, const QString& hostAddress, quint16 port);

    const QStringList& entries() const { return entries_; }
    void clearEntries();

  Q_SIGNALS:
    void entriesChanged();

  private:
    void bindReplyPort();
    void listPendingReplies();
    QString hostNameFor(const QString& address);

    QUdpSocket* socket_;
    QStringList entries_;
    // Names already looked up during this listening: a bridge answering again costs no lookup.
    QHash<QString, QString> names_;
    // Changes whenever the socket is closed or bound anew, so a reply still being listed from an
    // earlier listening is dropped.
    quint64 session_ = 0;
    bool listing_ = false;
};

// The program's discovery socket and list (created on first use).
BridgeDiscovery& bridgeDiscovery();

}  // namespace kestal
