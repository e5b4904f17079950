#include "device_exchange.h"

#include "common/transfer_activity.h"
#include "reply_wait.h"
#include "stray_repair.h"

namespace kestal {

namespace {

bool gExchangeRunning = false;

}  // namespace

// An exchange asked for by a stray while one runs is told like any other stray, not refused unseen.
DeviceExchangeScope::DeviceExchangeScope()
    : acquired_(!TransferActivity::turnAwayStart(gExchangeRunning) && !isTransferCancelled()) {
    if (!acquired_)
        return;
    keepLinkStateFromStrays();
    gExchangeRunning = true;
    TransferActivity::begin();
}

DeviceExchangeScope::~DeviceExchangeScope() {
    if (!acquired_)
        return;
    gExchangeRunning = false;
    TransferActivity::end();
}

}  // namespace kestal
