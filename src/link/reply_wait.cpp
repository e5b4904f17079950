#include "reply_wait.h"

#include "command_channel.h"
#include "common/clock.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/wait.h"
#include "input_while_busy/input_while_busy.h"
#include "link.h"
#include "link_state.h"
#include "stray_repair.h"

namespace kestal {

void cancelTransfer() {
    gTransferOk = false;
    setTransferCancel(true);
    // Also ends a wait that watches only the prompt flag.
    gReplyReceived = true;
    noteCancelForStrayRepair();
}

bool isTransferCancelled() {
    return exchangeEndsAsCancelled();
}

void forgetTransferCancel() {
    setTransferCancel(false);
}

bool transferCancelFlag() {
    return transferCancel();
}

void restoreTransferCancelFlag(bool cancelled) {
    setTransferCancel(cancelled);
}

// A link that lost its device can carry no answer: an exchange over it fails at once, as it would at its
// time-out, whoever began it (a background read also when no link is left at all).
bool activeLinkLostItsDevice() {
    const Link* link = activeLink();
    if (!link)
        return TransferActivity::backgroundReadRuns();
    return link->isLost();
}

bool waitForReply(const std::function<bool()>& answered, qint64 deadlineMs) {
    // A background read that gives way to the user's input ends its waits as a Cancel does.
    const auto ended = [] { return exchangeWaitEnds(); };
    // What holds already (the channel is idle, nothing is owed) holds over a lost link too: the next
    // send is what opens it again.
    bool met = false;
    waitUntil(
        [&] {
            met = answered();
            return met || ended() || activeLinkLostItsDevice();
        },
        deadlineMs);
    return met && !ended();
}

void showCommunicationFailure() {
    showMessage(QStringLiteral("Communication Failure.  Check COMM port and try again."), MessageButtons::Ok,
                MessageIcon::Critical, QStringLiteral("Communication Failure"));
}

bool sendAndWaitForPrompt(const QString& text, qint64 deadlineMs) {
    if (isTransferCancelled())
        return false;
    gReplyReceived = false;
    const quint64 prompts = interfacePromptCount();
    send(text);
    if (!waitForReply([prompts] { return interfacePromptSince(prompts); }, deadlineMs)) {
        abandonUnansweredLines();
        return false;
    }
    gReplyReceived = false;
    return true;
}

void writeEepromByte(int address, int value) {
    if (!gTransferOk)
        return;
    const qint64 start = clock().nowMs();
    if (!sendAndWaitForPrompt(QStringLiteral("add:") + spacedNumber(qint64(address)) + QLatin1Char('\r'),
                              start + kCommandReplyTimeoutMs)) {
        if (isTransferCancelled())
            return;
        showCommunicationFailure();
        gTransferOk = false;
        return;
    }
    // The data line gets its own deadline: a late but valid prompt to "add:" must not fail it.
    const qint64 dataStart = clock().nowMs();
    if (!sendAndWaitForPrompt(QStringLiteral("dat:") + spacedNumber(qint64(value)) + QLatin1Char('\r'),
                              dataStart + kDataReplyTimeoutMs)) {
        if (isTransferCancelled())
            return;
        showCommunicationFailure();
        gTransferOk = false;
    }
}

bool sendLineAndWait(QStringView line) {
    if (isTransferCancelled())
        return false;
    const qint64 deadline = clock().nowMs() + kCommandReplyTimeoutMs;
    gReplyReceived = false;
    bool answered = false;
    if (waitForReply([] { return !isSendInProgress(); }, deadline)) {
        const quint64 prompts = interfacePromptCount();
        sendCommandLine(line);
        answered = waitForReply([prompts] { return interfacePromptSince(prompts); }, deadline);
        if (!answered)
            abandonUnansweredLines();
    }
    if (answered) {
        gReplyReceived = false;
        return true;
    }
    if (isTransferCancelled())
        return false;
    showCommunicationFailure();
    gTransferOk = false;
    return false;
}

}  // namespace kestal
