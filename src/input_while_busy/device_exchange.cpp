#include "device_exchange.h"

#include "common/clock.h"
#include "common/wait.h"
#include "deferred_input.h"
#include "transfer_activity.h"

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
// How late the innermost background read's reply may still come once it gave way.
qint64 gBackgroundReadLateReplyMs = 0;

bool gTransferCancelled = false;

TransferKind kindBegunHere() {
    return gBackgroundReadDepth == eventLoopDepth() ? TransferKind::Background : TransferKind::UserStarted;
}

}  // namespace

BackgroundReadScope::BackgroundReadScope(qint64 lateReplyMs)
    : outerDepth_(std::exchange(gBackgroundReadDepth, eventLoopDepth())),
      outerLateReplyMs_(std::exchange(gBackgroundReadLateReplyMs, lateReplyMs)) {
    deferInputDuringBackgroundReads();
}

BackgroundReadScope::~BackgroundReadScope() {
    gBackgroundReadDepth = outerDepth_;
    gBackgroundReadLateReplyMs = outerLateReplyMs_;
}

void forgetBackgroundReadRest() {
    gBackgroundReadsRestUntilMs = -1;
}

void setTransferCancel(bool cancelled) {
    gTransferCancelled = cancelled;
}

bool transferCancel() {
    return gTransferCancelled;
}

bool exchangeEndsAsCancelled() {
    return gTransferCancelled || TransferActivity::backgroundReadGivesWay() ||
           TransferActivity::turnAwayStray();
}

bool exchangeWaitEnds() {
    return gTransferCancelled || TransferActivity::backgroundReadGivesWay();
}

// An exchange asked for by a stray while one runs is told like any other stray, not refused unseen.
DeviceExchangeScope::DeviceExchangeScope() {
    if (gExchangeRunning && eventLoopDepth() == gExchangeDepth) {
        acquired_ = !exchangeEndsAsCancelled();
        joined_ = true;
        return;
    }
    acquired_ = !TransferActivity::turnAwayStart(gExchangeRunning) && !exchangeEndsAsCancelled();
    if (acquired_ && kindBegunHere() == TransferKind::Background &&
        clock().nowMs() < gBackgroundReadsRestUntilMs)
        acquired_ = false;
    if (!acquired_)
        return;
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
        gBackgroundReadsRestUntilMs = clock().nowMs() + gBackgroundReadLateReplyMs;
    TransferActivity::end();
}

}  // namespace kestal
