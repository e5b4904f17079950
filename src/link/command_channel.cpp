/*
 * Hands command text to the active link and keeps the state that goes with it: how deep sends are
 * nested and how many texts were refused. A link reports a refusal through noteTextRefused() while
 * sendText() runs, and send() notices it by comparing the count before and after.
 */
#include "command_channel.h"

#include "common/windows1252.h"
#include "input_while_busy/input_while_busy.h"
#include "interface_address.h"
#include "link.h"
#include "link_hooks.h"
#include "link_state.h"
#include "owed_replies.h"

namespace kestal {

namespace {

// A depth, not a flag: when a send runs inside another, the end of the inner one must not make the
// outer one look finished.
int gSendDepth = 0;
quint64 gTextsRefused = 0;

class SendScope {
  public:
    SendScope() { ++gSendDepth; }
    ~SendScope() { --gSendDepth; }
    // A copy would lower the depth a second time without having raised it.
    SendScope(const SendScope&) = delete;
    SendScope& operator=(const SendScope&) = delete;
};

}  // namespace

void send(const QString& text) {
    // A stray of a running transfer would split the transfer's lines.
    if (text.isEmpty() || TransferActivity::turnAwayStray())
        return;
    const QByteArray bytes = toWindows1252(text);
    SendScope scope;
    if (gLoggingOn)
        callHook(linkHooks().writeTrafficLog, bytes);
    if (Link* link = activeLink()) {
        // Counted before the hand-over: a bridge send lets the answer be decoded before it returns.
        noteLinesSent(static_cast<int>(bytes.count('\r')));
        const quint64 refusedBefore = gTextsRefused;
        link->sendText(bytes);
        if (gTextsRefused != refusedBefore)
            noteTextRefusedAt(bytes);
    }
}

// Adds exactly one carriage return after removing those inside: "A\rB" goes out as "AB\r", one
// line.
void sendCommandLine(QStringView line) {
    QString text = line.toString();
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text += QLatin1Char('\r');
    send(text);
}

void abandonUnansweredLines() {
    if (Link* link = activeLink())
        link->dropPendingOutput();
}

quint64 textsRefused() {
    return gTextsRefused;
}

void noteTextRefused() {
    ++gTextsRefused;
}

bool isSendInProgress() {
    return gSendDepth > 0;
}

}  // namespace kestal
