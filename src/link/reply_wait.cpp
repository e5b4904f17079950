#include "reply_wait.h"

#include "command_channel.h"
#include "common/clock.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/wait.h"
#include "link_state.h"

namespace kestal {

void showCommunicationFailure() {
    showMessage(QStringLiteral("Communication Failure.  Check COMM port and try again."), MessageButtons::Ok,
                MessageIcon::Critical, QStringLiteral("Communication Failure"));
}

bool sendAndWaitForPrompt(const QString& text, qint64 deadlineMs) {
    gReplyReceived = false;
    send(text);
    if (!waitUntil([] { return gReplyReceived; }, deadlineMs))
        return false;
    gReplyReceived = false;
    return true;
}

void writeEepromByte(int address, int value) {
    if (!gTransferOk)
        return;
    const qint64 start = clock().nowMs();
    if (!sendAndWaitForPrompt(QStringLiteral("add:") + spacedNumber(qint64(address)) + QLatin1Char('\r'),
                              start + kCommandReplyTimeoutMs)) {
        showCommunicationFailure();
        gTransferOk = false;
        return;
    }
    // A Cancel ends the wait by raising the prompt flag; it is not an answer, so nothing more is sent.
    if (!gTransferOk)
        return;
    // The data line gets its own deadline: a late but valid prompt to "add:" must not fail it.
    const qint64 dataStart = clock().nowMs();
    if (!sendAndWaitForPrompt(QStringLiteral("dat:") + spacedNumber(qint64(value)) + QLatin1Char('\r'),
                              dataStart + kDataReplyTimeoutMs)) {
        if (!gTransferOk)
            return;
        showCommunicationFailure();
        gTransferOk = false;
    }
}

void sendLineAndWait(QStringView line) {
    const qint64 deadline = clock().nowMs() + kCommandReplyTimeoutMs;
    gReplyReceived = false;
    bool answered = false;
    if (waitUntil([] { return !isSendInProgress(); }, deadline)) {
        sendCommandLine(line);
        answered = waitUntil([] { return gReplyReceived; }, deadline);
    }
    if (answered) {
        gReplyReceived = false;
        return;
    }
    showCommunicationFailure();
    gTransferOk = false;
}

}  // namespace kestal
