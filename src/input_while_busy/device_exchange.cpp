#include "device_exchange.h"

#include "common/clock.h"
#include "common/wait.h"
#include "input_while_busy/deferred_input.h"
#include "link/stray_repair.h"
#include "input_while_busy/transfer_activity.h"
#include "link/reply_wait.h"
#include "link/wired_bus.h"

#include <utility>

namespace kestal {

namespace {

bool gExchangeRunning = false;
// The event-loop depth of the running exchange's own code.
int gExchangeDepth = -1;
// The event-loop depth of the code inside the innermost background read's scope, -1 outside any: a
// stray inside its waits runs deeper and begins no background read.
int gBackgroundReadDepth = -1;

// A background read that gave way may still be answered, as late as a reply is awaited: until then no
// other background read begins, so that none takes that answer for its own (a user's exchange is
// matched as after any read that gave up).
qint64 gBackgroundReadsRestUntilMs = -1;

TransferKind kindBegunHere() {
    return gBackgroundReadDepth == eventLoopDepth() ? TransferKind::Background : TransferKind::UserStarted;
}

}  // namespace

BackgroundReadScope::BackgroundReadScope()
    : outerDepth_(std::exchange(gBackgroundReadDepth, eventLoopDepth())) {
    deferInputDuringBackgroundReads();
}

BackgroundReadScope::~BackgroundReadScope() {
    gBackgroundReadDepth = outerDepth_;
}

void forgetBackgroundReadRest() {
    gBackgroundReadsRestUntilMs = -1;
}

// An exchange asked for by a stray while one runs is told like any other stray, not refused unseen.
DeviceExchangeScope::DeviceExchangeScope() {
    if (gExchangeRunning && eventLoopDepth() == gExchangeDepth) {
        acquired_ = !isTransferCancelled();
        joined_ = true;
        return;
    }
    acquired_ = !TransferActivity::turnAwayStart(gExchangeRunning) && !isTransferCancelled();
    if (acquired_ && kindBegunHere() == TransferKind::Background &&
        clock().nowMs() < gBackgroundReadsRestUntilMs)
        acquired_ = false;
    if (!acquired_)
        return;
    keepLinkStateFromStrays();
    gExchangeRunning = true;
    gExchangeDepth = eventLoopDepth();
    TransferActivity::begin(kindBegunHere());
}

DeviceExchangeScope::~DeviceExchangeScope() {
    if (!acquired_ || joined_)
        return;
    gExchangeRunning = false;
    gExchangeDepth = -1;
    if (TransferActivity::backgroundReadGivesWay())
        gBackgroundReadsRestUntilMs = clock().nowMs() + kWiredDataReplyTimeoutMs;
    TransferActivity::end();
}

}  // namespace kestal
