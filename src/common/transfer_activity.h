#pragma once
// Whether a transfer to or from a device is under way. A transfer's lines belong together (an address
// and the memory writes that follow it, a block and its echo), so nothing the user did meanwhile in
// another window may send between them: a window's activation, a live control, a periodic read. These
// ask here first, and what still matters is sent once the last transfer has ended. The link marks
// each transfer's run; transfers nest (one started from a handler inside another's wait).
#include <QObject>

namespace kestal {

class TransferActivity : public QObject {
    Q_OBJECT
  public:
    static TransferActivity& instance();

    static void begin();
    static void end();
    static bool isRunning();

  signals:
    // No transfer runs any more. Sent once the handler that ended the last one has returned to the
    // event loop (the transfer's closing lines are out by then), and not when another has begun since.
    void ended();

  private:
    TransferActivity() = default;

    int running_ = 0;
};

}  // namespace kestal
