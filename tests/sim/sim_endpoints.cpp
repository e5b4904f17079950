/*
 * Connects a serial port or a loopback TCP server to the simulated installation. Bytes read from
 * either go into SimInstallation::receive(), and bytes the installation transmits are written back
 * to the open port or the newest TCP client. A drop request from the installation closes the port
 * or aborts that client. The TCP side can also stall its reading, refuse connections or read
 * replaced connections to their end.
 */
#include "sim_endpoints.h"

#include "sim_installation.h"

#include <sys/socket.h>
#include <QHostAddress>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>

namespace kestal::sim {

namespace {

// A stalled bridge's socket takes this much from the system and no more.
constexpr qint64 kStalledReadBufferBytes = 1;

}  // namespace

SimSerialEndpoint::SimSerialEndpoint(SimInstallation& installation, const QString& devicePath,
                                     QObject* parent)
    : QObject(parent), port_(new QSerialPort(this)) {
    port_->setPortName(devicePath);
    // The installation is held by reference, so it must outlive this endpoint.
    connect(port_, &QSerialPort::readyRead, this,
            [this, &installation] { installation.receive(port_->readAll()); });
    connect(&installation, &SimInstallation::transmit, this, [this](const QByteArray& bytes) {
        // What the installation sends while the port is closed is lost, not queued.
        if (port_->isOpen())
            port_->write(bytes);
    });
    connect(&installation, &SimInstallation::dropRequested, this, [this] { port_->close(); });
    // A terminal that hung up (its pair pulled) reports so for as long as it stays open.
    connect(port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if (error == QSerialPort::ResourceError && port_->isOpen())
            port_->close();
    });
    // A failed open is not reported here; isOpen() tells.
    port_->open(QIODevice::ReadWrite);
}

SimSerialEndpoint::~SimSerialEndpoint() = default;

bool SimSerialEndpoint::isOpen() const {
    return port_->isOpen();
}

bool SimSerialEndpoint::reopen() {
    // An open port cannot be opened again, so it is closed first, and the old error is cleared
    // before the new attempt.
    port_->close();
    port_->clearError();
    return port_->open(QIODevice::ReadWrite);
}

SimTcpEndpoint::SimTcpEndpoint(SimInstallation& installation, quint16 port, QObject* parent)
    : QObject(parent), installation_(installation), server_(new QTcpServer(this)) {
    server_->listen(QHostAddress::LocalHost, port);
    // Kept because serverPort() gives 0 once the server is closed, and setRefusing(false) has to
    // listen on the same port again.
    port_ = server_->serverPort();
    connect(server_, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal may stand for several waiting sockets; the last one taken ends
        // up as client_.
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            if (client_ && readsReplaced_)
                earlier_.append(client_);
            else if (client_)
                client_->abort();
            client_ = socket;
            ++accepted_;
            if (stalled_)
                socket->setReadBufferSize(kStalledReadBufferBytes);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readSocket(socket); });
            // The socket is the context object, so this connection ends with it. deleteLater() is
            // needed because the socket is still sending its signal here; client_ turns null only
            // once the socket is really deleted.
            connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                // Its last bytes first.
                readSocket(socket);
                earlier_.removeAll(socket);
                socket->deleteLater();
            });
        }
    });
    // Replies go to the newest connection only; replaced ones may still be read but are not
    // written to.
    connect(&installation_, &SimInstallation::transmit, this, [this](const QByteArray& bytes) {
        if (client_)
            client_->write(bytes);
    });
    connect(&installation_, &SimInstallation::dropRequested, this, [this] {
        if (client_)
            client_->abort();
    });
}

SimTcpEndpoint::~SimTcpEndpoint() {
    // The connections go with the server; nothing of theirs may come back here meanwhile.
    QList<QPointer<QTcpSocket>> sockets = earlier_;
    sockets.append(client_);
    for (const QPointer<QTcpSocket>& socket : sockets) {
        if (socket)
            QObject::disconnect(socket, nullptr, nullptr, nullptr);
    }
    // The sockets are children of the server and are deleted with it, here while the members of
    // this object still exist.
    delete server_;
}

quint16 SimTcpEndpoint::port() const {
    return port_;
}

void SimTcpEndpoint::dropClient() {
    if (client_)
        client_->abort();
}

void SimTcpEndpoint::readSocket(QTcpSocket* socket) {
    // During a stall the bytes stay in the socket and are not counted in bytesRead_.
    if (!socket || stalled_)
        return;
    const QByteArray bytes = socket->readAll();
    bytesRead_ += bytes.size();
    installation_.receive(bytes);
}

void SimTcpEndpoint::setStalled(bool stalled) {
    stalled_ = stalled;
    QList<QPointer<QTcpSocket>> sockets = earlier_;
    sockets.append(client_);
    for (const QPointer<QTcpSocket>& socket : sockets) {
        if (!socket)
            continue;
        // A size of 0 lifts the limit on the socket's own buffer.
        socket->setReadBufferSize(stalled ? kStalledReadBufferBytes : 0);
        // Reads at once when a stall ends, since bytes that already arrived may bring no new
        // readyRead. When a stall starts, stalled_ is already set and this call does nothing.
        readSocket(socket);
    }
}

void SimTcpEndpoint::setReadingReplacedConnections(bool reads) {
    readsReplaced_ = reads;
}

qint64 SimTcpEndpoint::receiveBufferBytes() const {
    int bytes = 0;
    socklen_t size = sizeof bytes;
    // Without a client, or if the system call fails, the answer is 0.
    if (!client_ || ::getsockopt(static_cast<int>(client_->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &bytes,
                                 &size) != 0)
        return 0;
    return bytes;
}

void SimTcpEndpoint::setRefusing(bool refusing) {
    // Closing the server only stops new connections; a client already connected stays.
    if (refusing)
        server_->close();
    else if (!server_->isListening())
        server_->listen(QHostAddress::LocalHost, port_);
}

}  // namespace kestal::sim
