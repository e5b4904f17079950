#include "usb_hid_link.h"

#include "command_channel.h"
#include "common/message_box.h"
#include "common/wait.h"
#include "hid_framing.h"
#include "input_while_busy/input_while_busy.h"
#include "interface_address.h"
#include "link_comeback.h"
#include "link_state.h"
#include "platform/hid_control.h"

namespace kestal {

namespace {

constexpr uint8_t kStartValue = 32;
constexpr uint8_t kStopValue = 0;
constexpr uint8_t kAnalogueReport = 8;
constexpr uint8_t kLastTextReport = 7;

void warnDisconnected() {
    showMessage(QStringLiteral("WARNING : The KIVO USB interface has been disconnected.\r\n"
                               "Please check connections and restart application."),
                MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("USB Trouble"));
}

}  // namespace

HidMatch usbHidInterfaceMatch() {
    return {0x04D8, 0x1110, QStringLiteral("KIVO"), QStringLiteral("KVCOM USB Interface.")};
}

UsbHidLink::UsbHidLink() : control_(std::make_unique<HidControl>(usbHidInterfaceMatch())) {
    control_->onDisconnected = [this] {
        lost_ = true;
        warnDisconnected();
    };
}

UsbHidLink::~UsbHidLink() = default;

bool UsbHidLink::isConnected() const {
    return gUsbHidConnected;
}

void UsbHidLink::sendText(const QByteArray& bytes) {
    // Still away, or gone during the write: the text did not reach the interface.
    if (lost_ && !reconnectLost(bytes)) {
        noteTextRefused();
        return;
    }
    writeReports(bytes);
    if (lost_) {
        noteTextRefused();
        return;
    }
    noteTextWritten(bytes);
}

void UsbHidLink::writeReports(const QByteArray& bytes) {
    for (const HidReport& report : hidTextReports(bytes))
        control_->writeTo(report);
}

bool UsbHidLink::reconnectLost(const QByteArray& kept) {
    LinkComeback comeback;
    if (!control_->connect())
        return false;
    lost_ = false;
    // Plugged in again, the interface starts afresh, as at start-up.
    control_->writeTo(hidControlReport(kStartValue));
    comeback.readdress([this](const QByteArray& bytes) { writeReports(bytes); }, kept);
    LinkComeback::noteKeptText(kept);
    return control_->isOpen();
}

bool UsbHidLink::collectReceived(QByteArray& received) {
    HidControl::Report report = {};
    if (control_->readFrom(report) < HidControl::kReportSize)
        return false;
    decodeHidInputReport(report, received);
    return true;
}

void decodeHidInputReport(const std::array<uint8_t, 8>& report, QByteArray& received) {
    const uint8_t kind = report[0];
    if (kind <= kLastTextReport)
        received.append(reinterpret_cast<const char*>(report.data() + 1), kind);
    else if (kind == kAnalogueReport)
        gAnalogVolts = report[1] / 256.0 * 5;
}

UsbHidLink& usbHidLink() {
    static UsbHidLink link;
    // Installed at every use: a fresh link table (a test's) gets it back.
    installLink(LinkKind::UsbHid, &link);
    return link;
}

bool connectUsbHid() {
    // The running transfer's link is not another window's to change.
    if (TransferActivity::turnAwayStray())
        return false;
    UsbHidLink& link = usbHidLink();
    gUsbHidConnected = false;
    gUsbHidConnectPending = true;
    link.forgetLoss();
    // The connection is made here and now, so its outcome can never arrive after the start-up has
    // moved on to the other links.
    if (link.control().connect())
        gUsbHidConnected = true;
    gUsbHidConnectPending = false;
    return gUsbHidConnected;
}

void sendUsbHidStartReport() {
    usbHidLink().control().writeTo(hidControlReport(kStartValue));
}

void closeKVUSB() {
    if (TransferActivity::turnAwayStray())
        return;
    HidControl& control = usbHidLink().control();
    control.writeTo(hidControlReport(kStopValue));
    pauseFor(kUsbHidStopPauseMs);
    control.disconnect();
    usbHidLink().forgetLoss();
}

}  // namespace kestal
