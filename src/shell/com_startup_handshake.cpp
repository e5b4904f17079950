/*
 * Opens the configured COM port, sends the opening commands and judges by one flag,
 * gReplyReceived, whether an interface is there. run() repeats open, settle, send and wait,
 * swapping the rate after a silent round, while the helpers below it handle the port, the timer
 * and the questions to the user. The waits and questions let events run, so the window can be
 * unloaded meanwhile, and abandoned() is tested after them before the exchange goes on. All exits
 * pass through end().
 */
#include "com_startup_handshake.h"

#include "common/clock.h"
#include "common/message_box.h"
#include "common/wait.h"
#include "link/com_port_link.h"
#include "link/command_channel.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"

namespace kestal {

namespace {

class Handshake {
  public:
    explicit Handshake(const HandshakeContext& context) : context_(context) {}

    HandshakeResult run() {
        bool firstAttempt = true;
        bool ignored = false;
        do {
            const int baud = firstAttempt ? kHandshakeFirstBaud : kHandshakeSecondBaud;
            if (!openPort(baud))
                return end(abandoned() ? HandshakeOutcome::Abandoned : HandshakeOutcome::PortRefused);
            lastBaud_ = baud;
            processPendingEvents();
            if (!pause(kPortSettleMs))
                return end(HandshakeOutcome::Abandoned);
            startReceiveTimer(kComPortPollMs);
            // Cleared after the settling time and right before the send, so a prompt left from the
            // opening of the port or from an earlier round is not taken for this round's answer.
            gReplyReceived = false;
            send(QStringLiteral("v\rreset\r"));
            if (!pause(kHandshakePromptWaitMs))
                return end(HandshakeOutcome::Abandoned);
            send(QStringLiteral("st\r"));
            processPendingEvents();
            // No answer at the second rate: the user decides.
            const MessageAnswer answer =
                !firstAttempt && !gReplyReceived ? askAfterSilence() : MessageAnswer::Ok;
            if (abandoned())
                return end(HandshakeOutcome::Abandoned);
            if (answer == MessageAnswer::Abort)
                return end(HandshakeOutcome::Aborted);
            if (answer == MessageAnswer::Retry) {
                closePort();
                // A prompt that came while the question was up does not cancel the user's Retry.
                gReplyReceived = false;
                if (!pause(kRetryPauseMs))
                    return end(HandshakeOutcome::Abandoned);
            }
            // Retry comes through here as well, its flag just cleared: after its own 3000 ms it
            // switches from 9600 back to 1200 baud and waits another 2000 ms. Ignore without a
            // prompt also has its port closed here.
            if (!gReplyReceived) {
                firstAttempt = !firstAttempt;
                closePort();
                if (!pause(kRateSwitchPauseMs))
                    return end(HandshakeOutcome::Abandoned);
            }
            ignored = answer == MessageAnswer::Ignore;
        } while (!gReplyReceived && !ignored);
        // A prompt that came while the question was up outweighs Ignore: the port was then not
        // closed above, and the outcome is Answered.
        return end(gReplyReceived ? HandshakeOutcome::Answered : HandshakeOutcome::Ignored);
    }

  private:
    // An empty function counts as never abandoned. configuredPort is called without such a test
    // and must be set.
    bool abandoned() const { return context_.abandoned && context_.abandoned(); }

    // Processes events for more than `ms`; false when the window went away meanwhile.
    bool pause(qint64 ms) const {
        pauseFor(ms);
        return !abandoned();
    }

    bool openPort(int baud) const {
        for (;;) {
            gCommPortNumber = context_.configuredPort();
            if (openCommPort(gCommPortNumber, baud))
                return true;
            if (abandoned())
                return false;
            const int port = context_.configuredPort();
            const MessageAnswer retry = showMessage(
                QStringLiteral("Unable to open COM%1.  Retry, or Cancel to go on without a link.").arg(port),
                MessageButtons::RetryCancel, MessageIcon::Exclamation,
                QStringLiteral("Communication Failure"));
            if (retry != MessageAnswer::Retry || abandoned())
                return false;
        }
    }

    static MessageAnswer askAfterSilence() {
        return showMessage(QStringLiteral("Communication Failure.  Check COMM port and try again."),
                           MessageButtons::AbortRetryIgnore, MessageIcon::Critical,
                           QStringLiteral("Communication Failure"));
    }

    static void closePort() {
        stopReceiveTimer();
        closeCommPort();
    }

    HandshakeResult end(HandshakeOutcome outcome) const {
        // Answered keeps the timer because the decoder goes on polling; Abandoned leaves it as it
        // stands.
        if (outcome != HandshakeOutcome::Answered && outcome != HandshakeOutcome::Abandoned)
            stopReceiveTimer();
        return {outcome, lastBaud_};
    }

    const HandshakeContext& context_;
    int lastBaud_ = 0;
};

}  // namespace

HandshakeResult runComStartupHandshake(const HandshakeContext& context) {
    return Handshake(context).run();
}

}  // namespace kestal
