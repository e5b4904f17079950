#pragma once
// Whether a transfer to or from a device is under way. A transfer's lines belong together (an address
// and the memory writes that follow it, a block and its echo), so nothing the user did meanwhile in
// another window may send between them: a window's activation, a live control, a periodic read. These
// ask here first; what still matters is held and sent once the last transfer has ended. The link marks
// each transfer's run; transfers nest (one started from a handler inside another's wait).
#include <functional>

class QObject;

namespace kestal {

class TransferActivity {
  public:
    static void begin();
    static void end();
    static bool isRunning();

    // Runs `send` once no transfer runs any more: after the handler that ended the last one has
    // returned to the event loop, so the transfer's closing lines are out first. What is held goes out
    // in the order it was last held: holding again for the same `owner` replaces its earlier send.
    // Nothing runs for an owner that is gone. Runs `send` at once when no transfer runs.
    static void hold(QObject* owner, std::function<void()> send);
    // What `owner` holds is no longer wanted.
    static void release(QObject* owner);
    // Forgets everything held (a fresh program).
    static void forgetHeld();
};

}  // namespace kestal
