#pragma once
// Access to USB human-interface devices: finding them and moving whole reports. The program uses the
// hidapi backend; tests install a fake one beneath the HID control.
#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kestal {

struct HidDeviceInfo {
    std::string path;  // the backend's name of the device, used to open exactly this one
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    QString manufacturer;
    QString product;
};

// One open device. Reports carry no report ID: the interface has numbered none.
class HidDevice {
  public:
    virtual ~HidDevice() = default;
    // Writes one output report. Returns the number of bytes written, or -1 when the device failed.
    virtual int write(std::span<const uint8_t> report) = 0;
    // Takes one input report if one is waiting, without blocking. Returns its length, 0 when none is
    // waiting, or -1 when the device failed (removed).
    virtual int read(std::span<uint8_t> report) = 0;
};

class HidTransport {
  public:
    virtual ~HidTransport() = default;
    // The devices present with this vendor and product ID, in the backend's order.
    virtual std::vector<HidDeviceInfo> enumerate(uint16_t vendorId, uint16_t productId) = 0;
    // Opens the device, or returns nullptr.
    virtual std::unique_ptr<HidDevice> open(const HidDeviceInfo& device) = 0;
};

// The transport in use: hidapi unless another was installed.
HidTransport& hidTransport();
// Installs a transport (nullptr restores hidapi). The caller keeps ownership.
void setHidTransport(HidTransport* transport);

}  // namespace kestal
