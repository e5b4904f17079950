#include "sim_endpoints.h"

#include "sim_installation.h"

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
    connect(port_, &QSerialPort::readyRead, this,
            [this, &installation] { installation.receive(port_->readAll()); });
    connect(&installation, &SimInstallation::transmit, this, [this](const QByteArray& bytes) {
        if (port_->isOpen())
            port_->write(bytes);
    });
    connect(&installation, &SimInstallation::dropRequested, this, [this] { port_->close(); });
    // A terminal that hung up (its pair pulled) reports so for as long as it stays open.
    connect(port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if (error == QSerialPort::ResourceError && port_->isOpen())
            port_->close();
    });
    port_->open(QIODevice::ReadWrite);
}

SimSerialEndpoint::~SimSerialEndpoint() = default;

bool SimSerialEndpoint::isOpen() const {
    return port_->isOpen();
}

bool SimSerialEndpoint::reopen() {
    port_->close();
    port_->clearError();
    return port_->open(QIODevice::ReadWrite);
}

SimTcpEndpoint::SimTcpEndpoint(SimInstallation& installation, quint16 port, QObject* parent)
    : QObject(parent), installation_(installation), server_(new QTcpServer(this)) {
    server_->listen(QHostAddress::LocalHost, port);
    port_ = server_->serverPort();
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            if (client_)
                client_->abort();
            client_ = socket;
            ++accepted_;
            if (stalled_)
                socket->setReadBufferSize(kStalledReadBufferBytes);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                if (socket == client_)
                    readClient();
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    connect(&installation_, &SimInstallation::transmit, this, [this](const QByteArray& bytes) {
        if (client_)
            client_->write(bytes);
    });
    connect(&installation_, &SimInstallation::dropRequested, this, [this] {
        if (client_)
            client_->abort();
    });
}

quint16 SimTcpEndpoint::port() const {
    return port_;
}

void SimTcpEndpoint::dropClient() {
    if (client_)
        client_->abort();
}

void SimTcpEndpoint::readClient() {
    if (client_ && !stalled_)
        installation_.receive(client_->readAll());
}

void SimTcpEndpoint::setStalled(bool stalled) {
    stalled_ = stalled;
    if (client_)
        client_->setReadBufferSize(stalled ? kStalledReadBufferBytes : 0);
    readClient();
}

void SimTcpEndpoint::setRefusing(bool refusing) {
    if (refusing)
        server_->close();
    else if (!server_->isListening())
        server_->listen(QHostAddress::LocalHost, port_);
}

}  // namespace kestal::sim
