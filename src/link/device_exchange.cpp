#include "device_exchange.h"

namespace kestal {

namespace {

bool gExchangeRunning = false;

}  // namespace

DeviceExchangeScope::DeviceExchangeScope() : acquired_(!gExchangeRunning) {
    gExchangeRunning = true;
}

DeviceExchangeScope::~DeviceExchangeScope() {
    if (acquired_)
        gExchangeRunning = false;
}

bool isDeviceExchangeRunning() {
    return gExchangeRunning;
}

}  // namespace kestal
