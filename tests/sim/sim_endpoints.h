#pragma once
// Ways the program reaches the simulated installation: the device side of a pty pair (the serial
// interface), or a TCP port on the loopback address (the network bridge).
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

class QSerialPort;
class QTcpServer;

namespace kestal::sim {

class SimInstallation;

class SimSerialEndpoint : public QObject {
    Q_OBJECT
  public:
    SimSerialEndpoint(SimInstallation& installation, const QString& devicePath, QObject* parent = nullptr);
    ~SimSerialEndpoint() override;
    bool isOpen() const;
    // Opens the device path again: the terminal behind it may be a new one (a cable plugged back in).
    bool reopen();
    QSerialPort& port() { return *port_; }

  private:
    QSerialPort* port_;
};

class SimTcpEndpoint : public QObject {
    Q_OBJECT
  public:
    // Listens on 127.0.0.1; port 0 picks a free one.
    SimTcpEndpoint(SimInstallation& installation, quint16 port = 0, QObject* parent = nullptr);
    ~SimTcpEndpoint() override;
    quint16 port() const;
    bool hasClient() const { return client_ != nullptr; }
    // Stops accepting connections (new ones are refused) or accepts them again.
    void setRefusing(bool refusing);
    // Drops the connection to the program, as a bridge that goes away does.
    void dropClient();
    // Connections accepted so far.
    int connectionsAccepted() const { return accepted_; }
    // A bridge that takes no data for a while: it reads nothing the program sends (the socket's own
    // buffer is kept small, so what is sent waits in the system's buffers and fills them), until the
    // stall ends and it reads what is there. A connection that replaces the one it stalled on drops
    // that one's unread bytes, as a bridge with one connection at a time does; unless it reads
    // replaced connections on.
    void setStalled(bool stalled);
    // A bridge that reads a connection a new one replaced on to its end (once a stall ends), as a
    // bridge may: what the old connection still carries reaches the installation, unless the program
    // reset it.
    void setReadingReplacedConnections(bool reads);
    // Connections replaced by a newer one that have not ended yet.
    int replacedConnectionsOpen() const { return int(earlier_.size()); }
    // What the system holds for the current connection's reading, at most (its receive buffer).
    qint64 receiveBufferBytes() const;
    // The bytes that reached the installation over every connection so far.
    qint64 bytesRead() const { return bytesRead_; }

  private:
    void readSocket(QTcpSocket* socket);

    SimInstallation& installation_;
    QTcpServer* server_;
    QPointer<QTcpSocket> client_;
    // Connections replaced by a newer one, still read until they end.
    QList<QPointer<QTcpSocket>> earlier_;
    qint64 bytesRead_ = 0;
    bool readsReplaced_ = false;
    quint16 port_ = 0;
    int accepted_ = 0;
    bool stalled_ = false;
};

}  // namespace kestal::sim
