#pragma once
// The control over one USB-HID interface: finds it by its identifiers and strings, connects, and moves
// 8-byte reports. hidraw tells nothing when a device goes away, so a failing read or write is taken
// as the removal: the control closes the device and reports it once through onDisconnected.
#include "hid_transport.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace kestal {

struct HidMatch {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    QString manufacturer;
    QString product;
};

class HidControl {
  public:
    static constexpr int kReportSize = 8;
    using Report = std::array<uint8_t, kReportSize>;

    explicit HidControl(HidMatch match);
    ~HidControl();
    HidControl(const HidControl&) = delete;
    HidControl& operator=(const HidControl&) = delete;

    // True when a device whose identifiers and strings all agree was found and opened (the first one
    // in the transport's order). Synchronous: the outcome is known when it returns.
    bool connect();
    void disconnect();
    bool isOpen() const { return device_ != nullptr; }

    // Writes one output report. Its result is not needed by callers; a failure means removal.
    void writeTo(const Report& report);
    // Reads one input report into `report`. Returns the number of bytes read: fewer than 8 means that
    // no report was taken.
    int readFrom(Report& report);

    // Called once when the open device fails, after the control has closed it.
    std::function<void()> onDisconnected;

    const HidMatch& match() const { return match_; }
    static bool matches(const HidMatch& match, const HidDeviceInfo& device);

  private:
    void lost();

    HidMatch match_;
    std::unique_ptr<HidDevice> device_;
};

}  // namespace kestal
