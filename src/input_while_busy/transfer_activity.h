#pragma once
// Whether a transfer to or from a device is under way. A transfer's lines belong together (an address
// and the memory writes that follow it, a block and its echo), so nothing the user did meanwhile in
// another window may send between them: a window's activation, a live control, a periodic read. These
// ask here first; what still matters is held and sent once the last transfer has ended. The link marks
// each transfer's run.
//
// A transfer's waits let other handlers run (the link's waits are nested event loops): a button
// clicked in another window, a line entered in the console, a second transfer started meanwhile. Such
// code is a stray: it runs deeper in the event loops than where the transfer began. A stray sends
// nothing and waits for nothing (a wait of its own would hold up the transfer's and could take the
// transfer's answer for its own): it is turned away as a cancelled transfer is, its message boxes are
// answered as closed without showing, what it changed of the link's shared state is put back, and the
// user is told once "Please wait until the transfer in progress has ended.", without a box that waits
// to be closed. The transfer's own Cancel and the questions that lead to it are no stray.
//
// Only a transfer the user started turns clicks away. A background read (a periodic status read that
// nobody asked for just now) keeps its lines together all the same, but is no transfer for the other
// windows: the user's input that arrives while it waits for its device is held and delivered, whole and
// in the order it came, once the read has ended (common/deferred_input.h). A stray of a background read
// that is no input (what the program does on a device's announcement) gives way without a word.
#include <QString>
#include <functional>

class QObject;

namespace kestal {

inline const QString kTransferInProgressNotice =
    QStringLiteral("Please wait until the transfer in progress has ended.");

enum class TransferKind { UserStarted, Background };

class TransferActivity {
  public:
    // A transfer begins in the code running now (at its event-loop depth) and ends; transfers nest (a
    // device exchange inside an upload).
    static void begin(TransferKind kind = TransferKind::UserStarted);
    static void end();
    static bool isRunning();

    // Whether the code running now is a stray of the running transfer.
    static bool isStray();
    // Whether the user's input that arrives now is held until the background reads have ended: it
    // arrives in the wait of a background read (no transfer the user started runs), or input held from
    // one is still to go out ahead of it.
    static bool defersInput();
    // For code about to send or wait: true when it is a stray, which then sends and waits for nothing
    // (and, when a transfer the user started runs, the user is told, once for everything the handler
    // tried); false otherwise.
    static bool turnAwayStray();
    // Whether a stray turned away runs now: whatever it would report is not shown.
    static bool isTurnedAway();
    // For code about to start a transfer that finds one of its kind under way (`running`): true when it
    // must not start. A stray that asks for it (a second upload clicked meanwhile) is told as for
    // anything else it would send; the transfer's own code is refused without a word.
    static bool turnAwayStart(bool running);

    // The transfer's own part that runs in a handler inside its waits (its Cancel, the question of a
    // close or quit that cancels it) is no stray; what runs inside that part's own waits and boxes is.
    class OwnPart {
      public:
        OwnPart();
        ~OwnPart();
        OwnPart(const OwnPart&) = delete;
        OwnPart& operator=(const OwnPart&) = delete;
    };

    // How the link keeps its shared state from strays: `keep` takes the state as the transfer has it
    // whenever the transfer's own code lets events run, `putBack` restores it after a stray was turned
    // away.
    static void setStrayRepair(std::function<void()> keep, std::function<void()> putBack);
    // Puts back what strays turned away in the event loop that runs now changed, before the
    // transfer's own code looks at the link's state in the middle of it (a wait's condition).
    static void repairAfterStrays();

    // Runs `send` once no transfer runs any more: after the handler that ended the last one has
    // returned to the event loop, so the transfer's closing lines are out first. What is held goes out
    // in the order it was last held: holding again for the same `owner` replaces its earlier send.
    // Nothing runs for an owner that is gone. Runs `send` at once when no transfer runs.
    static void hold(QObject* owner, std::function<void()> send);
    // The same, but each call holds its own send, after everything held so far: the events of a gesture
    // go out one after the other. Nothing runs for an owner that is gone.
    static void holdInTurn(QObject* owner, std::function<void()> send);
    // What `owner` holds is no longer wanted.
    static void release(QObject* owner);
    // Forgets everything held (a fresh program).
    static void forgetHeld();

  private:
    friend class NestedEventLoop;
    // An event loop is about to run at the current depth, and has ended.
    static void enteringEventLoop();
    static void leftEventLoop();
};

}  // namespace kestal
