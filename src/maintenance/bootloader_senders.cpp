#include "bootloader_senders.h"

#include "bootloader_state.h"
#include "common/message_box.h"
#include "common/wait.h"
#include "input_while_busy/input_while_busy.h"
#include "link/com_port_link.h"
#include "link/command_channel.h"
#include "link/ftdi_link.h"
#include "link/interface_address.h"
#include "link/link_state.h"

#include <QSerialPort>

namespace kestal::bootloader {

bool sendCommandLine(QStringView line) {
    kestal::sendCommandLine(line);
    if (waitFor([] { return !isSendInProgress(); }, kCommandLineTimeoutMs))
        return true;
    showMessage(QStringLiteral("Error communicating with the device (1)."), MessageButtons::Ok,
                MessageIcon::Critical, QStringLiteral("Trouble"));
    return false;
}

bool rawUsesCable() {
    return gFtdiConnected || gFtdiIsTimeClock;
}

void writeRaw(const QByteArray& data) {
    // As the command channel: nothing of a stray goes between the running transfer's bytes.
    if (TransferActivity::turnAwayStray())
        return;
    if (rawUsesCable())
        ftdiWrite(data);
    else if (gCommPortOpen)
        comPortLink().port().write(data);
    else
        return;
    // Counted whether or not the device took it: a firmware upload cut short says what the unit may hold.
    noteRawBytesWritten();
}

void sendRaw(const QByteArray& data) {
    writeRaw(data);
    if (blockByteCount % kRawBytesPerPause == 0)
        pauseFor(kRawPauseMs);
}

QByteArray readRaw() {
    if (rawUsesCable())
        return ftdiRead();
    QSerialPort& port = comPortLink().port();
    return gCommPortOpen && port.isOpen() ? port.readAll() : QByteArray();
}

void clearRawInput() {
    if (rawUsesCable()) {
        ftdiRead();
        return;
    }
    QSerialPort& port = comPortLink().port();
    if (gCommPortOpen && port.isOpen()) {
        port.clear(QSerialPort::Input);
        port.readAll();
    }
}

}  // namespace kestal::bootloader
