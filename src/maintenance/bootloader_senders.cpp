#include "bootloader_senders.h"

#include "bootloader_state.h"
#include "common/message_box.h"
#include "common/wait.h"
#include "link/com_port_link.h"
#include "link/command_channel.h"
#include "link/ftdi_link.h"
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

void sendRaw(const QByteArray& data) {
    if (gFtdiConnected || gFtdiIsTimeClock)
        ftdiWrite(data);
    else if (gCommPortOpen)
        comPortLink().port().write(data);
    if (blockByteCount % kRawBytesPerPause == 0)
        pauseFor(kRawPauseMs);
}

}  // namespace kestal::bootloader
