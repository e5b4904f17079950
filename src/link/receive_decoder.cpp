/*
 * Turns the bytes a link has received into prompt and reply flags, status tables, packet replies
 * and echo text. receiveEvent, run by the timer or called directly, takes the held bytes slice by
 * slice; decodeCharacter follows the sequence prompt, line feed, text, carriage return, and
 * completeLine passes lines starting with '<' or '*' to their handlers. The results land in
 * globals that other code reads. A handler may wait and so start a nested run, so the buffer and
 * line state must be up to date before one is called.
 */
#include "receive_decoder.h"

#include "common/message_box.h"
#include "common/windows1252.h"
#include "console_echo.h"
#include "stray_repair.h"
#include "link.h"
#include "link_hooks.h"
#include "link_state.h"
#include "owed_replies.h"
#include "reply_lines.h"
#include "setup_mode_router.h"
#include "wired_reply_match.h"

#include <QTimer>

namespace kestal {

namespace {

constexpr int kSetupAnnouncement = 32;
constexpr int kDataReply = 250;
constexpr int kVersionReply = 253;
constexpr int kDiscoveryReply = 248;
constexpr char16_t kXon = 17;
constexpr char16_t kXoff = 19;

bool gPollingPaused = false;

bool anyLinkFlag() {
    return gCommPortOpen || gUsbHidConnected || gFtdiConnected || gBridgeConnected;
}

void announceUnknownDevice() {
    showMessage(QStringLiteral("Unknown device in setup.  Check for upgrades."), MessageButtons::Ok,
                MessageIcon::Information, QStringLiteral("Unknown"));
    // With a count of 1, the command is the single byte 32, placed at index 1.
    gWiredTxBytes[1] = kSetupAnnouncement;
    gWiredTxCount = 1;
    callHook(linkHooks().sendCan);
}

}  // namespace

QString cutLineNotice() {
    return QStringLiteral(" [reply line longer than %1 characters: the rest is dropped]")
        .arg(ReceiveDecoder::kMaxLineLength);
}

// Clears the pause flag but does not start the timer; that takes startReceiveTimer or
// resumeLinkPolling.
void ReceiveDecoder::reset() {
    pending_.clear();
    promptSeen_ = lineOpen_ = lineCut_ = false;
    gPollingPaused = false;
    forgetOwedReplies();
    forgetOwedWiredReplies();
}

void ReceiveDecoder::receiveEvent() {
    // Tested before anything is collected, because data-arrival handlers call this as well as the
    // timer; bytes must stay in the link during a pause.
    if (gPollingPaused)
        return;
    Link* link = activeLink();
    if (link && !link->collectReceived(pending_))
        return;
    // Such a link waits for a carriage return or a prompt; a line feed alone does not start
    // decoding.
    if (link && !link->decodesPartialText() && !pending_.contains('\r') && !pending_.contains('>')) {
        if (pending_.size() > kMaxPendingBytes)
            pending_.remove(0, pending_.size() - kMaxPendingBytes);
        return;
    }
    // Text held from a link that has since closed is discarded here, so it cannot run into the
    // next link's first line.
    if (pending_.isEmpty() || !anyLinkFlag()) {
        pending_.clear();
        return;
    }
    // The batch leaves the buffer before it is decoded: a nested run started by a handler below sees
    // only text that arrived after it, and nothing is decoded twice or lost.
    const QByteArray batch = std::exchange(pending_, QByteArray());
    // For example, 150000 bytes go as 65536, 65536 and 18928. A line may span two slices, since
    // its state lives in the members and gLastLine.
    for (qsizetype at = 0; at < batch.size(); at += kDecodeSliceBytes)
        decodeSlice(QByteArrayView(batch).sliced(at, std::min(kDecodeSliceBytes, batch.size() - at)));
    noteDecodedForStrayRepair();
}

void ReceiveDecoder::decodeSlice(QByteArrayView bytes) {
    QString echo;
    echo.reserve(bytes.size() + 64);
    for (const char byte : bytes)
        decodeCharacter(windows1252ToUnicode(static_cast<uchar>(byte)), echo);
    if (gLoggingOn)
        callHook(linkHooks().writeTrafficLog, toWindows1252(echo));
    // Appended only once the whole slice is decoded, so text from a nested run reaches the console
    // ahead of the slice that started it.
    consoleEcho().append(echo);
}

void ReceiveDecoder::decodeCharacter(QChar c, QString& echo) {
    if (c == u'>') {
        gReplyReceived = true;
        promptSeen_ = true;
        // Only the interface's own prompt answers a line the program sent; a forwarded status report or
        // packet brings one too.
        const quint64 prompts = interfacePromptCount();
        // The count is read before this call, so the comparison below covers exactly this prompt.
        notePromptCounted();
        if (interfacePromptSince(prompts))
            notePromptReceived();
    }
    // A line opens only on the first line feed after a prompt; text arriving outside an open line
    // is echoed but not collected.
    if (c == u'\n' && promptSeen_) {
        promptSeen_ = false;
        lineOpen_ = true;
        lineCut_ = false;
        gLineReady = false;
        gPreviousLine = gLastLine;
        gLastLine.clear();
    }
    if (c == u'\r' && lineOpen_) {
        lineOpen_ = false;
        // The line is marked ready and its length stored before completeLine, since a handler
        // there may wait and let a nested run replace gLastLine.
        gLineReady = true;
        gLastLineLength = static_cast<int>(gLastLine.size());
        noteLineCompleted();
        completeLine(echo);
    }
    // Flow control characters go neither into the line nor into the echo.
    if (c == kXon || c == kXoff)
        return;
    if (c != u'\r' && c != u'\n' && lineOpen_) {
        if (gLastLine.size() >= kMaxLineLength) {
            // The flag makes the notice appear once per line; it is cleared when the next line
            // opens.
            if (!std::exchange(lineCut_, true))
                echo += cutLineNotice();
            return;
        }
        gLastLine += c;
    }
    // The carriage return is added after completeLine, so a packet's description lands on the same
    // echoed line as the packet.
    echo += c;
}

void ReceiveDecoder::completeLine(QString& echo) {
    // A copy: handlers below may wait, and nested runs change gLastLine meanwhile.
    const QString line = gLastLine;
    noteLineForWiredMatch(line);
    if (line.startsWith(u'<'))
        handleStatusLine(QStringView(line).mid(1));
    else if (line.startsWith(u'*'))
        handleRadioPacket(QStringView(line).mid(1), echo);
}

void ReceiveDecoder::handleStatusLine(QStringView fields) {
    const auto status = parseStatusLine(fields);
    if (!status)
        return;
    // The parser has already limited room and channel to the table's range. "<5:3:4" stores value
    // 4 and scene 2 for room 5, channel 3; a value that is no scene, such as 7, leaves the stored
    // scene unchanged.
    gRoomChannelStatus[status->room][status->channel] = status->value;
    if (const auto scene = sceneOfStatus(status->value)) {
        gRoomChannelScene[status->room][status->channel] = static_cast<qint16>(*scene);
        callHook(linkHooks().updateKeyCaps);
    }
}

void ReceiveDecoder::handleRadioPacket(QStringView text, QString& echo) {
    PacketFields fields = PacketFields::Malformed;
    const auto packet = parseRadioPacket(text, &fields);
    if (fields == PacketFields::Malformed)
        return;
    // Set even when the byte count is out of range, since three fields are enough to show that a
    // packet came.
    gPacketSeen = true;
    if (!packet)
        return;
    echo += QStringLiteral(" = ") + describeRadioPacket(*packet);
    const int n = packet->count;
    const auto& d = packet->data;
    notePacketForWiredMatch({packet->room, packet->channel},
                            QByteArray(reinterpret_cast<const char*>(d.data()), n), packet->exact);
    // With n = 1, d[2] is still 0 from the array's initial value, so both arguments are defined.
    if (d[0] == kSetupAnnouncement && n >= 1 && n <= 4) {
        if (!routeSetupAnnouncement(d[1], d[2]))
            announceUnknownDevice();
        return;
    }
    switch (d[0]) {
        case kDataReply:
            gDataReplyReceived = true;
            // The leading 250 is left out: data "FA0102" with n = 3 gives count 2 and bytes 1, 2,
            // followed by the extra byte d[3].
            gDataReplyCount = n - 1;
            for (int j = 0; j < n; ++j)
                gDataReplyBytes[j] = d[j + 1];
            break;
        case kVersionReply:
            // Unlike a data reply, the leading 253 stays at index 0 and is counted.
            gDataReplyCount = n;
            for (int j = 0; j <= n; ++j)
                gDataReplyBytes[j] = d[j];
            gVersionReplyReceived = true;
            break;
        case kDiscoveryReply:
            // The first answer is kept until the flag is cleared elsewhere; later ones do not
            // overwrite it.
            if (!gDiscoverReplyReceived) {
                gDiscoverReplyReceived = true;
                gDataReplyCount = n;
                for (int j = 0; j <= n; ++j)
                    gDataReplyBytes[j] = d[j];
            }
            break;
        default:
            break;
    }
}

ReceiveDecoder& receiveDecoder() {
    static ReceiveDecoder decoder;
    return decoder;
}

void receiveEvent() {
    receiveDecoder().receiveEvent();
}

namespace {

QTimer& receiveTimer() {
    // Created on first use and never deleted, so no timer destructor runs during static
    // destruction.
    static QTimer* timer = [] {
        auto* t = new QTimer();
        QObject::connect(t, &QTimer::timeout, [] { receiveEvent(); });
        return t;
    }();
    return *timer;
}

}  // namespace

void startReceiveTimer(int periodMs) {
    receiveTimer().start(periodMs);
}

void stopReceiveTimer() {
    receiveTimer().stop();
}

bool isReceiveTimerRunning() {
    return receiveTimer().isActive();
}

int receiveTimerPeriodMs() {
    return receiveTimer().interval();
}

void pauseLinkPolling() {
    // A plain flag, not a counter: the first resume ends the pause, however many calls set it.
    gPollingPaused = true;
    stopReceiveTimer();
}

void resumeLinkPolling() {
    gPollingPaused = false;
    // Starts the timer whether or not it was running before the pause.
    startReceiveTimer(gUsbHidConnected ? kUsbHidPollMs : kOtherLinkPollMs);
}

bool isLinkPollingPaused() {
    return gPollingPaused;
}

}  // namespace kestal
