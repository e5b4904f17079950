#pragma once
// The FTDI transport over libftdi1.
#include "ftdi_transport.h"

namespace kestal {

class LibftdiTransport final : public FtdiTransport {
  public:
    bool isAvailable() override;
    std::optional<std::vector<FtdiDeviceInfo>> enumerate() override;
    std::unique_ptr<FtdiPort> open(const FtdiDeviceInfo& device) override;
};

}  // namespace kestal
