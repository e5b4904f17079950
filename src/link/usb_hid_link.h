#pragma once
// The USB-HID interface link: the KVUSB interface found by its identifiers and strings, text sent in
// 8-byte reports, one input report read per decoder run. An interface pulled out is warned of once; the
// next text connects it again when it is back.
#include "link.h"

#include <QtGlobal>
#include <array>
#include <cstdint>
#include <memory>

namespace kestal {

class HidControl;
struct HidMatch;

// The start-up's wait for the interface to connect.
inline constexpr qint64 kUsbHidConnectWaitMs = 5000;
// Between the stop report and the disconnect.
inline constexpr qint64 kUsbHidStopPauseMs = 100;

class UsbHidLink final : public Link {
  public:
    UsbHidLink();
    ~UsbHidLink() override;

    bool isConnected() const override;
    // After a loss the interface is connected again first (with its start report), and the
    // installation addressed again, before the text goes out. While it is still away, or when it goes
    // away during the write, the text is refused (textsRefused() counts it).
    void sendText(const QByteArray& bytes) override;
    // Reads one input report: text reports add their characters, analogue reports set gAnalogVolts.
    // False (end of the decoder run) when no report was taken.
    bool collectReceived(QByteArray& received) override;
    bool decodesPartialText() const override { return false; }

    HidControl& control() { return *control_; }
    // The interface failed while in use and has not been connected again since.
    bool isLost() const override { return lost_; }
    // A connection made or ended on purpose: no loss.
    void forgetLoss() { lost_ = false; }

  private:
    void writeReports(const QByteArray& bytes);
    bool reconnectLost(const QByteArray& kept);

    std::unique_ptr<HidControl> control_;
    bool lost_ = false;
};

// How the KVUSB interface is recognised: vendor and product ID, manufacturer and product strings.
HidMatch usbHidInterfaceMatch();

// The link object of the program, installed as the USB-HID link.
UsbHidLink& usbHidLink();

// Decodes one 8-byte input report: a text report appends its characters to `received`, an analogue
// report sets gAnalogVolts, anything else is ignored.
void decodeHidInputReport(const std::array<uint8_t, 8>& report, QByteArray& received);

// Connects the interface as start-up does: gUsbHidConnected cleared, gUsbHidConnectPending set, the
// connection made (synchronously, well inside kUsbHidConnectWaitMs), the flags set from its outcome.
// Returns gUsbHidConnected.
bool connectUsbHid();
// The start report, sent once the interface is kept as the link.
void sendUsbHidStartReport();
// Closes the interface: the stop report, a pause of kUsbHidStopPauseMs with events processed, then the
// disconnect. gUsbHidConnected is left to the caller.
void closeKVUSB();

}  // namespace kestal
