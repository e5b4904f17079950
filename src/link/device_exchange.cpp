#include "device_exchange.h"

#include "reply_wait.h"

namespace kestal {

namespace {

bool gExchangeRunning = false;

}  // namespace

DeviceExchangeScope::DeviceExchangeScope() : acquired_(!gExchangeRunning && !isTransferCancelled()) {
    if (acquired_)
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
