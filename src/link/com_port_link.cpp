#include "com_port_link.h"

#include "command_channel.h"
#include "common/clock.h"
#include "common/message_box.h"
#include "common/settings.h"
#include "common/wait.h"
#include "input_while_busy/input_while_busy.h"
#include "interface_address.h"
#include "link_comeback.h"
#include "link_hooks.h"
#include "link_state.h"
#include "receive_decoder.h"

#include <QSerialPort>
#include <limits>
#include <utility>

namespace kestal {

namespace {

// How often a port whose device went away is tried again while nothing is sent.
constexpr qint64 kReopenIntervalMs = 1000;

// Errors of an open port that mean its device is gone or no longer usable: the terminal hung up or the
// adapter was removed (reported again and again while the port stays open), or a read or write failed.
bool isLoss(QSerialPort::SerialPortError error) {
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
           error == QSerialPort::WriteError;
}

// A transfer the user started tells a failure of its own; a background read gives up without a word.
bool userTransferRuns() {
    return TransferActivity::isRunning() && !TransferActivity::backgroundReadRuns();
}

void closePort(QSerialPort& port) {
    while (port.isOpen()) {
        port.close();
        processPendingEvents();
    }
}

}  // namespace

ComPortLink::ComPortLink() : port_(std::make_unique<QSerialPort>()) {
    // Decode as soon as text arrives, besides the main window's timer: a reply costs no polling delay.
    connect(port_.get(), &QSerialPort::readyRead, this, [] { receiveEvent(); });
    connect(port_.get(), &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if (port_->isOpen() && isLoss(error))
            deviceLost();
    });
}

ComPortLink::~ComPortLink() = default;

bool ComPortLink::isConnected() const {
    return port_->isOpen() || lost_;
}

void ComPortLink::sendText(const QByteArray& bytes) {
    if (lost_) {
        if (!reopenLostPort(bytes)) {
            // Nothing of it goes out, now or later: the sender learns it, and the user is told.
            noteTextRefused();
            warnLost();
            return;
        }
    } else if (std::exchange(readdressOwed_, false)) {
        readdressBefore(bytes);
    }
    // A port lost meanwhile (its device went away while the comeback's lines were answered) takes nothing.
    if (port_->write(bytes) >= 0) {
        noteTextWritten(bytes);
        return;
    }
    noteTextRefused();
    warnLost();
}

void ComPortLink::dropPendingOutput() {
    if (port_->isOpen())
        port_->clear(QSerialPort::Output);
}

void ComPortLink::deviceLost() {
    lost_ = true;
    port_->close();
    port_->clearError();
    const quint64 loss = ++losses_;
    // Told as it happens; a transfer the user started says its own failure instead, and the next text
    // sent while the device is still away tells it.
    warnLost();
    scheduleReopen(loss);
}

// Neither word is a box that waits: said from inside a send (or the port's own signal), such a box would
// hold up the gesture that sent, and the retries, until it is closed; a click it caught would be lost.
void ComPortLink::warnLost() {
    if (!lost_ || lostWarned_ || userTransferRuns())
        return;
    lostWarned_ = true;
    showNotice(QStringLiteral("Warning: The interface on COM%1 has been removed.").arg(portNumber_),
               MessageIcon::Information);
}

void ComPortLink::warnBack() {
    if (!std::exchange(lostWarned_, false))
        return;
    showNotice(QStringLiteral("The interface on COM%1 has been re initialized.").arg(portNumber_),
               MessageIcon::Information, QStringLiteral("Disconnection"));
}

void ComPortLink::scheduleReopen(quint64 loss) {
    clock().callAt(clock().nowMs() + kReopenIntervalMs, this, [this, loss] {
        if (loss != losses_ || !lost_)
            return;
        // A transfer, or a text on its way, reopens the port itself when it sends.
        if (!TransferActivity::isRunning() && !isSendInProgress() && openPort()) {
            // The installation is addressed again before the next text goes out.
            readdressOwed_ = true;
            warnBack();
            return;
        }
        lost_ = true;
        scheduleReopen(loss);
    });
}

bool ComPortLink::reopenLostPort(const QByteArray& kept) {
    // Here, at the reopening for the kept text, not when the hang-up was noticed: the sender's reply
    // state as it stands for this text.
    LinkComeback comeback;
    if (!openPort()) {
        // The device is still away: the next text tries again, and so does the wait between texts.
        lost_ = true;
        return false;
    }
    warnBack();
    if (!port_->isOpen())
        return false;
    comeback.readdress([this](const QByteArray& bytes) { port_->write(bytes); }, kept);
    LinkComeback::noteKeptText(kept);
    return port_->isOpen();
}

void ComPortLink::readdressBefore(const QByteArray& kept) {
    LinkComeback comeback;
    comeback.readdress([this](const QByteArray& bytes) { port_->write(bytes); }, kept);
    LinkComeback::noteKeptText(kept);
}

bool ComPortLink::open(int portNumber, int baud) {
    // A port chosen afresh: what was owed to the last one's loss is over.
    ++losses_;
    lostWarned_ = false;
    portNumber_ = portNumber;
    baud_ = baud;
    return openPort();
}

bool ComPortLink::openPort() {
    closePort(*port_);
    lost_ = false;
    readdressOwed_ = false;
    port_->setPortName(commPortDevicePath(portNumber_));
    port_->setBaudRate(baud_);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    closePort(*port_);
    if (!port_->open(QIODevice::ReadWrite))
        return false;
    if (baud_ == 1200) {
        // Some devices (pseudo terminals among them) have no modem lines; that is not a failure.
        port_->setDataTerminalReady(true);
        port_->setRequestToSend(true);
        port_->clearError();
    }
    return true;
}

void ComPortLink::close() {
    ++losses_;
    lost_ = lostWarned_ = readdressOwed_ = false;
    closePort(*port_);
}

bool ComPortLink::collectReceived(QByteArray& received) {
    if (gCommPortOpen && port_->isOpen())
        received += port_->readAll();
    return true;
}

ComPortLink& comPortLink() {
    static ComPortLink* link = [] {
        auto* created = new ComPortLink();
        installLink(LinkKind::ComPort, created);
        return created;
    }();
    return *link;
}

QString commPortDevicePath(int port) {
    QString fallback;
    if (port >= 1 && port <= 4)
        fallback = QStringLiteral("/dev/ttyS%1").arg(port - 1);
    else if (port >= 5 && port <= 8)
        fallback = QStringLiteral("/dev/ttyUSB%1").arg(port - 5);
    else if (port >= 9 && port <= kMaxCommPort)
        fallback = QStringLiteral("/dev/ttyACM%1").arg(port - 9);
    return setting(QStringLiteral("ComPorts/COM%1").arg(port), fallback).toString();
}

QString commSettingsText(int baud) {
    return QStringLiteral("%1,N,8,1").arg(baud);
}

namespace {

bool validPort(int port) {
    return port >= 1 && port <= kMaxCommPort;
}

// Opening a port fails either because there is no such device (not present), or because it is there
// but cannot be had now: held by another program, or refused for the moment (present).
bool isMissingDevice(QSerialPort::SerialPortError error) {
    return error == QSerialPort::DeviceNotFoundError;
}

bool reportUnusablePort(int& port) {
    if (linkHooks().isBridgeEnabled && linkHooks().isBridgeEnabled())
        showMessage(QStringLiteral("KIVO Bridge selected"), MessageButtons::Ok, MessageIcon::Exclamation);
    if (port > 0)
        showMessage(QStringLiteral("COM%1 Not Available").arg(port), MessageButtons::Ok,
                    MessageIcon::Exclamation);
    else
        showMessage(QStringLiteral("Invalid COM port"), MessageButtons::Ok, MessageIcon::Exclamation);
    gCommPortOpen = false;
    gCommPortNumber = 0;
    callHook(linkHooks().showCommunicationWindow);
    const auto& visible = linkHooks().isCommunicationWindowVisible;
    if (visible)
        waitUntil([&visible] { return !visible(); }, std::numeric_limits<qint64>::max());
    return false;
}

}  // namespace

bool scanCommPorts(bool (&available)[15]) {
    bool found[kMaxCommPort + 1] = {};
    bool any = false;
    QSerialPort probe;
    probe.setBaudRate(1200);
    for (int port = 1; port <= kMaxCommPort; ++port) {
        const QString path = commPortDevicePath(port);
        bool present = !path.isEmpty();
        if (present) {
            probe.setPortName(path);
            if (probe.open(QIODevice::ReadWrite))
                probe.close();
            else
                present = !isMissingDevice(probe.error());
            probe.clearError();
        }
        found[port] = present;
        any = any || present;
    }
    if (!any)
        return false;
    std::copy(std::begin(found), std::end(found), std::begin(available));
    return true;
}

bool isCommPortFree(int port) {
    if (!validPort(port) || !gCommPortAvailable[port])
        return false;
    QSerialPort probe;
    probe.setPortName(commPortDevicePath(port));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    return true;
}

bool openCommPort(int& port, int baud) {
    // The running transfer's link is not another window's to change.
    if (TransferActivity::turnAwayStray())
        return false;
    if (!isCommPortFree(port) && !gCommPortOpen)
        return reportUnusablePort(port);
    if (!validPort(port) || !gCommPortAvailable[port])
        return false;
    // The free test passed, but the device may still refuse (taken meanwhile, a rate it cannot do):
    // tell the user like a taken port rather than claim a link that is not there.
    if (!comPortLink().open(port, baud)) {
        gCommPortOpen = false;
        return reportUnusablePort(port);
    }
    gCommPortOpen = true;
    gCommPortNumber = port;
    callHook(linkHooks().setStatusPanel, 1, QStringLiteral("COM:%1").arg(port));
    return true;
}

bool openCommPortDirect(int port, int baud) {
    if (TransferActivity::turnAwayStray())
        return false;
    gCommPortOpen = validPort(port) && comPortLink().open(port, baud);
    if (gCommPortOpen)
        gCommPortNumber = port;
    return gCommPortOpen;
}

void closeCommPort() {
    if (TransferActivity::turnAwayStray())
        return;
    comPortLink().close();
    gCommPortOpen = false;
}

}  // namespace kestal
