#pragma once
// The HID transport over hidapi (hidraw backend).
#include "hid_transport.h"

namespace kestal {

class HidapiTransport final : public HidTransport {
  public:
    HidapiTransport();
    ~HidapiTransport() override;
    std::vector<HidDeviceInfo> enumerate(uint16_t vendorId, uint16_t productId) override;
    std::unique_ptr<HidDevice> open(const HidDeviceInfo& device) override;

  private:
    bool initialised_ = false;
};

}  // namespace kestal
