#include "wired_bus.h"

#include "command_channel.h"
#include "common/clock.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "input_while_busy/input_while_busy.h"
#include "link_hooks.h"
#include "link_state.h"
#include "reply_wait.h"
#include "transfer_guard.h"
#include "wired_read_display.h"
#include "wired_reply_match.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace kestal {

namespace {

constexpr uint8_t kWriteMemory = 0x22;
constexpr uint8_t kReadMemory = 0x24;
constexpr uint8_t kAreYouThere = 0xFB;
constexpr uint8_t kDataReply = 0xFA;
constexpr uint8_t kVersionReply = 0xFD;
constexpr int kMaxMessageBytes = 8;
constexpr int kLastReadSource = 2;

const QString kDataPrompt = QStringLiteral("Data?");

void showTrouble(const QString& text) {
    showMessage(text, MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Trouble"));
}

void showCommunicationError(int number) {
    showTrouble(QStringLiteral("Error communicating with the device (%1).").arg(number));
}

// A wait that a Cancel ended is no failure of the device.
void failUnlessCancelled(int number) {
    if (!isTransferCancelled())
        showCommunicationError(number);
}

bool waitForChannel(qint64 deadlineMs) {
    return waitForReply([] { return !isSendInProgress(); }, deadlineMs);
}

// Starts a step with no reply line and no ready flag from before; the count it returns lets a wait
// accept only a line completed after the step's send.
quint64 beginStep() {
    gLastLine.clear();
    gLineReady = false;
    return gLinesCompleted;
}

// The interface's "Data?" came after the step's send. A status report or a device's packet may come
// right behind it, in the same read: the prompt still counts.
bool promptedSince(quint64 before) {
    return lineCompletedSince(before, kDataPrompt);
}

// "tcan", then waits until the interface's "Data?" (or the deadline). The message line follows whether
// or not it came, also after a Cancel: the interface takes the next line as the message, and a command
// line in its place would go on the bus.
bool announceMessage(qint64 timeoutMs) {
    const quint64 before = beginStep();
    const qint64 start = clock().nowMs();
    sendCommandLine(u"tcan");
    return waitForReply([before] { return promptedSince(before); }, start + timeoutMs);
}

// Sends a message line and waits for the interface's answer to it: its "OK", the prompt and the channel
// free again. A device that answers the message at once is heard after the "OK", in the same read or a
// later one; any other line in its place (the interface refusing the line, a status report while it says
// nothing) is no answer.
bool sendAcknowledged(const uint8_t* bytes, int count, qint64 timeoutMs) {
    WiredReplyMatch match;
    gReplyReceived = false;
    const qint64 start = clock().nowMs();
    match.messageGoesOut();
    sendCommandLine(hexText(bytes, count));
    return waitForReply([&match] { return match.acknowledged() && gReplyReceived && !isSendInProgress(); },
                        start + timeoutMs);
}

// `match` (when given) looks for the answers to the message line.
bool sendRaw(int n, bool* dataPrompted, WiredReplyMatch* match) {
    n = std::clamp(n, 0, kMaxMessageBytes);
    if (dataPrompted)
        *dataPrompted = false;
    const qint64 start = clock().nowMs();
    if (!waitForChannel(start + kRawTimeoutMs)) {
        failUnlessCancelled(1);
        return false;
    }
    const quint64 before = beginStep();
    const qint64 sent = clock().nowMs();
    sendCommandLine(u"tcan");
    waitForReply([] { return false; }, sent + kRawDataPromptMinimumMs);
    const bool prompted = waitForReply([before] { return promptedSince(before); }, sent + kRawTimeoutMs);
    if (dataPrompted)
        *dataPrompted = prompted;
    gDataReplyReceived = gVersionReplyReceived = gDiscoverReplyReceived = gPacketSeen = false;
    const qint64 dataSent = clock().nowMs();
    if (match)
        match->messageGoesOut();
    sendCommandLine(hexText(gRawTxBytes, n));
    if (!waitForChannel(dataSent + kRawTimeoutMs)) {
        failUnlessCancelled(1);
        return false;
    }
    return !isTransferCancelled();
}

class ReadWindowsScope {
  public:
    explicit ReadWindowsScope(bool showProgress, int maximum) : showProgress_(showProgress) {
        if (showProgress) {
            // A read shown in progress ends before the program does.
            guard_.emplace(QList<QWidget*>{});
            callHook(linkHooks().setMainWindowEnabled, false);
            showReadProgress(maximum);
            gTransferOk = true;
        }
    }
    // Whether or not progress was shown, the read ends with the dialog hidden and the main window on.
    // A read changes nothing on the device, so its guard has no notice to show here.
    ~ReadWindowsScope() {
        hideReadProgress();
        if (showProgress_)
            forgetTransferCancel();
        callHook(linkHooks().setMainWindowEnabled, true);
        if (guard_)
            guard_->end();
    }
    ReadWindowsScope(const ReadWindowsScope&) = delete;
    ReadWindowsScope& operator=(const ReadWindowsScope&) = delete;

  private:
    const bool showProgress_;
    std::optional<TransferGuard> guard_;
};

void failDataReply() {
    if (isTransferCancelled())
        return;
    showCommunicationError(2);
    callHook(linkHooks().untickWiredPirAutoUpdate);
}

}  // namespace

bool sendCan() {
    DeviceExchangeScope exchange;
    if (!exchange.acquired())
        return false;
    const int count = std::clamp(gWiredTxCount, 0, kMaxMessageBytes);
    qint64 start = clock().nowMs();
    sendCommandLine(u"tcan");
    // After a Cancel meanwhile the message line still follows "tcan", unawaited.
    if (!waitForChannel(start + kSendCanLineTimeoutMs) && !isTransferCancelled())
        return false;
    start = clock().nowMs();
    sendCommandLine(hexText(gWiredTxBytes + 1, count));
    return waitForChannel(start + kSendCanLineTimeoutMs);
}

bool sendCanAcknowledged() {
    DeviceExchangeScope exchange;
    if (!exchange.acquired())
        return false;
    const int count = std::clamp(gWiredTxCount, 0, kMaxMessageBytes);
    const bool prompted = announceMessage(kSendCanLineTimeoutMs);
    const bool answered = sendAcknowledged(gWiredTxBytes + 1, count, kSendCanLineTimeoutMs);
    return prompted && answered;
}

bool canSendRaw(int n, bool* dataPrompted, WiredReplyMatch* match) {
    if (dataPrompted)
        *dataPrompted = false;
    DeviceExchangeScope exchange;
    if (!exchange.acquired())
        return false;
    return sendRaw(n, dataPrompted, match);
}

bool canWriteMemory(const WiredDevice& device, int address, qint32 value, int size) {
    if (address < 0 || address > kMaxWiredWriteAddress)
        return false;
    DeviceExchangeScope exchange;
    if (!exchange.acquired())
        return false;
    addressInterfaceFor(device.interfaceTarget());
    announceMessage(kWriteDataPromptTimeoutMs);
    const uint8_t message[] = {kWriteMemory, uint8_t(address & 0xFF), uint8_t((address >> 8) & 0xFF),
                               uint8_t(value & 0xFF), uint8_t((value >> 8) & 0xFF)};
    return sendAcknowledged(message, size == 2 ? 5 : 4, kAcknowledgeTimeoutMs);
}

bool canUploadBlock(const WiredDevice& device, int start, int count) {
    if (count < 1 || count > kWiredImageSize || start < 0 ||
        qint64(start) + count - 1 > kMaxWiredWriteAddress)
        return false;
    DeviceExchangeScope exchange;
    if (!exchange.acquired())
        return false;
    addressInterfaceFor(device.interfaceTarget());
    for (int done = 0; done < count;) {
        const int chunk = std::min(kWiredUploadChunk, count - done);
        const int address = start + done;
        uint8_t message[3 + kWiredUploadChunk] = {kWriteMemory, uint8_t(address & 0xFF),
                                                  uint8_t((address >> 8) & 0xFF)};
        std::copy(gWiredMemoryImage + done, gWiredMemoryImage + done + chunk, message + 3);
        bool sent = false;
        bool heard = true;
        for (int attempt = 0; attempt < kWiredUploadAttempts && !sent && heard && !isTransferCancelled();
             ++attempt) {
            const quint64 linesBefore = gLinesCompleted;
            const bool prompted = announceMessage(kUploadDataPromptTimeoutMs);
            const bool acknowledged = sendAcknowledged(message, 3 + chunk, kAcknowledgeTimeoutMs);
            sent = prompted && acknowledged;
            // A whole attempt without a line from the interface: the bus or the link is gone, and
            // another attempt would wait as long for nothing.
            heard = gLinesCompleted > linesBefore;
        }
        if (!sent) {
            if (!isTransferCancelled())
                showTrouble(QStringLiteral("Error uploading."));
            return false;
        }
        done += chunk;
    }
    return true;
}

bool canReadMemory(const WiredDevice& device, int source, qint32 start, qint32 count, bool showDump,
                   bool showProgress) {
    if (source < 0 || source > kLastReadSource) {
        showTrouble(QStringLiteral("Error trying to read from invalid source '%1'").arg(source));
        return false;
    }
    if (count < 1 || count > kWiredImageSize || start < 0 || qint64(start) + count - 1 > kMaxWiredReadAddress)
        return false;
    DeviceExchangeScope exchange;
    if (!exchange.acquired())
        return false;
    addressInterfaceFor(device.interfaceTarget());
    ReadWindowsScope windows(showProgress, count + 1);
    HexDumpText dump;
    dump.restart(start);
    setHexDumpText(QString());
    // The read's replies are counted with the rest of the operation it is part of; a read on its own is
    // an operation of its own, and waits out the quiet time after its last reply before it counts.
    WiredReadOperation operation;
    WiredReplyMatch match(kDataReply, device, false, kWiredDataReplyTimeoutMs);
    for (int done = 0; done < count;) {
        const qint32 address = start + done;
        if (showProgress)
            setReadProgress(done + 1);
        const int chunk = std::min(kWiredReadChunk, count - done);
        // A read that gave up before may still be answered: no request goes out until it can be no more.
        match.awaitOwedReplies();
        if (isTransferCancelled())
            return false;
        announceMessage(kReadDataPromptTimeoutMs);
        gDataReplyReceived = false;
        const uint8_t request[] = {kReadMemory,
                                   uint8_t(address & 0xFF),
                                   uint8_t((address >> 8) & 0xFF),
                                   uint8_t((address >> 16) & 0xFF),
                                   uint8_t(source),
                                   uint8_t(chunk)};
        const qint64 sent = clock().nowMs();
        match.messageGoesOut();
        sendCommandLine(hexText(request, sizeof request));
        if (!waitForChannel(sent + kReadChannelTimeoutMs)) {
            failUnlessCancelled(1);
            return false;
        }
        const qint64 channelFree = clock().nowMs();
        const bool replied = waitForReply([&match] { return match.reply() || match.contradicted(); },
                                          channelFree + kWiredDataReplyTimeoutMs) &&
                             !isTransferCancelled();
        // The reply's data bytes follow its code.
        if (!replied || match.contradicted() || match.reply()->size() - 1 != chunk) {
            failDataReply();
            return false;
        }
        const QByteArray bytes = match.reply()->mid(1);
        for (int i = 0; i < chunk; ++i) {
            gWiredMemoryImage[done + i] = uint8_t(bytes[i]);
            dump.append(uint8_t(bytes[i]));
        }
        gDataReplyReceived = false;
        if (showDump) {
            setHexDumpText(dump.text());
            showHexDump();
        }
        done += chunk;
    }
    return !operation.outermost() || operation.settle();
}

bool canAreYouThere(std::optional<WiredDevice> device, bool* twoAnswered) {
    if (twoAnswered)
        *twoAnswered = false;
    DeviceExchangeScope exchange;
    if (!exchange.acquired())
        return false;
    WiredReadOperation operation;
    WiredReplyMatch match(kVersionReply, device, false, kAreYouThereWaitMs);
    gRawTxBytes[0] = kAreYouThere;
    if (!sendRaw(1, nullptr, &match))
        return false;
    waitForReply([&match] { return match.reply().has_value(); }, clock().nowMs() + kAreYouThereWaitMs);
    if (!match.reply())
        return false;
    if (device) {
        // A second device at the address answers too, maybe a moment later: neither answer tells which
        // device is there.
        waitForReply([&match] { return match.answeredTwice(); }, clock().nowMs() + kWiredQuietMs);
        if (match.answeredTwice()) {
            if (twoAnswered)
                *twoAnswered = true;
            showTrouble(QStringLiteral("Two devices answer at room %1 device %2. Give one of them another "
                                       "address before using either.")
                            .arg(device->room)
                            .arg(device->device));
            return false;
        }
    }
    // The callers read the version where the decoder keeps it: the matched reply's, with the byte after
    // it 0 as for any version reply.
    const QByteArray reply = *match.reply();
    gDataReplyCount = int(reply.size());
    std::fill(gDataReplyBytes, gDataReplyBytes + std::size(gDataReplyBytes), 0);
    std::copy(reply.begin(), reply.end(), gDataReplyBytes);
    return gDataReplyCount >= 1;
}

}  // namespace kestal
