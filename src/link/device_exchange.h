#pragma once
// Block transfers and wired-bus exchanges share one block buffer, the wired send buffers and the reply
// state, and their waits let other handlers run; so does a window's sequence of queries that reads each
// answer where it stands (the time clock's setup). Only one of them may run at a time: a second one
// asked for meanwhile is refused before it sends anything, and so is every one asked for once the
// running transfer was cancelled or by a stray of it. An exchange counts as a transfer for the windows'
// own sends (common/transfer_activity.h).

namespace kestal {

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
};

}  // namespace kestal
