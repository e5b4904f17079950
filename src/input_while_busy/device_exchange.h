#pragma once
// Block transfers and wired-bus exchanges share one block buffer, the wired send buffers and the reply
// state, and their waits let other handlers run; so does a window's sequence of queries that reads each
// answer where it stands (the time clock's setup). Only one of them may run at a time: a second one
// asked for meanwhile is refused before it sends anything, and so is every one asked for once the
// running transfer was cancelled or by a stray of it. An exchange counts as a transfer for the windows'
// own sends; a background read's keeps its lines together just the same, but gives way to the user's
// input (input_while_busy.h). The link's shared state itself is the link's (link/link_state.h); what
// is kept here is only who may use it now.
#include <QtGlobal>

namespace kestal {

// A read that a window makes of its own accord, which nobody asked for just now (a periodic status
// read): the exchanges its code begins while the scope lives are background reads. Their lines stay
// together, but they are no transfer for the other windows: a click meanwhile makes the read give way
// and then goes out, instead of being turned away. Exchanges begun after the scope are the user's again.
class BackgroundReadScope {
  public:
    // `lateReplyMs`: how long after a read gave way its reply may still come (the longest wait of its
    // reply), during which no background read begins.
    explicit BackgroundReadScope(qint64 lateReplyMs);
    ~BackgroundReadScope();
    BackgroundReadScope(const BackgroundReadScope&) = delete;
    BackgroundReadScope& operator=(const BackgroundReadScope&) = delete;

  private:
    const int outerDepth_;
    const qint64 outerLateReplyMs_;
};

// A background read that gave way to the user may still be answered as late as its reply is awaited;
// until then no background read begins (its exchange is refused without a word), so that none takes that
// answer for its own. A fresh program forgets it.
void forgetBackgroundReadRest();

// The user's Cancel of the running transfer (its progress dialog's Cancel answered Yes), kept until the
// transfer's progress is shown or hidden again. The link sets it, clears it and puts it back
// (link/reply_wait.h: cancelTransfer() and the rest).
void setTransferCancel(bool cancelled);
bool transferCancel();
// Whether the exchange under way is to end now as a cancelled one does, sending nothing more and
// reporting nothing: the user cancelled the transfer, the background read gives way to the user's
// input, or the code running now is a stray of the running transfer (which is then told,
// transfer_activity.h).
bool exchangeEndsAsCancelled();
// Whether a wait of the exchange under way ends now, unmet: the user cancelled the transfer, or the
// background read gives way to the user's input.
bool exchangeWaitEnds();

// An exchange begun by the running exchange's own code (not from a handler inside its waits) is part of
// it: a run of several request-and-answer steps (a bus search) is one exchange, its steps' own scopes
// join it, and no periodic read starts between them.
class DeviceExchangeScope {
  public:
    DeviceExchangeScope();
    ~DeviceExchangeScope();
    DeviceExchangeScope(const DeviceExchangeScope&) = delete;
    DeviceExchangeScope& operator=(const DeviceExchangeScope&) = delete;

    // False when another exchange was already running or the transfer was cancelled; the caller must then
    // return without sending.
    bool acquired() const { return acquired_; }

  private:
    bool acquired_;
    // Part of the running exchange, which alone ends it.
    bool joined_ = false;
};

}  // namespace kestal
