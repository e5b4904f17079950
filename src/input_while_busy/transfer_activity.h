#pragma once
// Whether a transfer to or from a device is under way, what runs as a stray of it, and the input and
// sends held until it has ended; the rule they follow is input_while_busy.h's. The link marks each
// transfer's run.
#include <QString>
#include <functional>

class QObject;

namespace kestal {

inline const QString kTransferInProgressNotice =
    QStringLiteral("Please wait until the transfer in progress has ended.");

enum class TransferKind { UserStarted, Background };

// How long a background read keeps the user's input waiting at most: long enough for a read answered in
// time to end whole (its request and reply are never split), short enough that a slow or silent device
// costs the user no noticeable wait.
inline constexpr qint64 kBackgroundReadGiveWayMs = 250;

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
    // The user's input that arrives while a background read waits.
    struct HeldInput {
        QObject* owner;
        // The widget or action the input acts on, and whether it is still as the input found it.
        QObject* control;
        std::function<bool()> unchanged;
        // Whether the input would go nowhere now (its window is behind a modal box).
        std::function<bool()> goesNowhere;
        std::function<void()> send;
    };
    // Each call holds its own send, after everything held so far, so the events of a gesture go out one
    // after the other, in one ordered batch once the read has ended. It goes out only while its control
    // is unchanged; it goes nowhere while it would go nowhere; nothing runs for an owner that is gone.
    // The first input held makes the read give way. A send that opens a question or a wait has the rest
    // go out inside it: nothing waits behind a box.
    static void holdInput(HeldInput input);
    // The background read that runs now has kept the user's input waiting long enough: its waits end
    // unmet, it sends nothing more and reports nothing (as a cancelled transfer does), and its window
    // tries again on its next turn.
    static bool backgroundReadGivesWay();
    // A background read runs, and no transfer the user started.
    static bool backgroundReadRuns();
    // What `owner` holds is no longer wanted.
    static void release(QObject* owner);
    // Forgets everything held (a fresh program).
    static void forgetHeld();

  private:
    // The waits and boxes below take part in the rule from its first transfer on.
    static void takePartInEventLoops();
    // An event loop is about to run at the current depth, and has ended.
    static void enteringEventLoop();
    static void leftEventLoop();
};

}  // namespace kestal
