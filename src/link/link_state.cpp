/*
 * Keeps the history of reply lines and prompts that lets a sender tell an answer to its own text
 * from older or unrequested traffic. A sender notes a count before sending and passes it back
 * later; the queries then look only at what was counted after it. All of it lives in gReply, so
 * replacing that value moves counts and texts together.
 */
#include "link_state.h"

#include "bridge_state.h"
#include "input_while_busy/input_while_busy.h"
#include "interface_address.h"
#include "owed_replies.h"
#include "reply_wait.h"
#include "transfer_guard.h"
#include "wired_reply_match.h"

#include <algorithm>

namespace kestal {

// The count rises before the text is stored, so lines are numbered from 1 and the newest is at
// gLinesCompleted % kRecentLines.
void noteLineCompleted() {
    ++gLinesCompleted;
    gReply.recentLines[gLinesCompleted % ReplyState::kRecentLines] = gLastLine;
}

namespace {

// The number of the first kept line completed after `before`.
quint64 firstKeptSince(quint64 before) {
    const quint64 oldestKept =
        gLinesCompleted >= ReplyState::kRecentLines ? gLinesCompleted - ReplyState::kRecentLines + 1 : 1;
    return std::max(before + 1, oldestKept);
}

const QString& keptLine(quint64 line) {
    return gReply.recentLines[line % ReplyState::kRecentLines];
}

}  // namespace

bool lineCompletedSince(quint64 before, QStringView text) {
    for (quint64 line = firstKeptSince(before); line <= gLinesCompleted; ++line) {
        if (keptLine(line) == text)
            return true;
    }
    return false;
}

bool isDeviceLine(QStringView line) {
    return line.startsWith(u'<') || line.startsWith(u'*');
}

QStringList interfaceLinesSince(quint64 before) {
    QStringList lines;
    for (quint64 line = firstKeptSince(before); line <= gLinesCompleted; ++line) {
        const QString& text = keptLine(line);
        if (!isDeviceLine(text))
            lines.append(text);
    }
    return lines;
}

void notePromptCounted() {
    // A device line excuses one prompt only: after "<..." the first '>' is not counted, but a
    // second '>' with no line between finds the counts equal and is.
    const bool behindDeviceLine =
        gLinesCompleted != gReply.linesAtLastPrompt && isDeviceLine(keptLine(gLinesCompleted));
    gReply.linesAtLastPrompt = gLinesCompleted;
    if (!behindDeviceLine)
        ++gReply.interfacePrompts;
}

quint64 interfacePromptCount() {
    return gReply.interfacePrompts;
}

bool interfacePromptSince(quint64 before) {
    return gReply.interfacePrompts > before;
}

void resetLinkState() {
    gUsbHidConnected = gUsbHidConnectPending = gFtdiConnected = gBridgeConnected = gCommPortOpen = false;
    gFtdiIsTimeClock = false;
    std::fill(std::begin(gCommPortAvailable), std::end(gCommPortAvailable), false);
    gCommPortFound = false;
    gCommPortNumber = 0;
    // Assigned in place, so the references such as gLastLine stay bound to it.
    gReply = ReplyState();
    forgetOwedReplies();
    forgetOwedWiredReplies();
    forgetAddressLines();
    std::fill(&gRoomChannelStatus[0][0], &gRoomChannelStatus[0][0] + kStatusRooms * kStatusChannels, 0);
    std::fill(&gRoomChannelScene[0][0], &gRoomChannelScene[0][0] + kStatusRooms * kStatusChannels, 0);
    gPacketSeen = gDataReplyReceived = gVersionReplyReceived = gDiscoverReplyReceived = false;
    gDataReplyCount = 0;
    std::fill(std::begin(gDataReplyBytes), std::end(gDataReplyBytes), 0);
    gAnalogVolts = 0;
    gTransferOk = false;
    forgetTransferCancel();
    gWaitTicks = 0;
    gLoggingOn = false;
    std::fill(std::begin(gWiredTxBytes), std::end(gWiredTxBytes), 0);
    gWiredTxCount = 0;
    std::fill(std::begin(gRawTxBytes), std::end(gRawTxBytes), 0);
    resetBridgeState();
    TransferGuard::forgetHeldRequests();
    forgetBackgroundReadRest();
}

}  // namespace kestal
