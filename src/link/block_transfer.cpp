#include "block_transfer.h"

#include "block_reply.h"
#include "command_channel.h"
#include "common/clock.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/settings.h"
#include "common/wait.h"
#include "input_while_busy/input_while_busy.h"
#include "link_state.h"
#include "owed_replies.h"
#include "reply_wait.h"

#include <algorithm>
#include <optional>

namespace kestal {

namespace {

constexpr int kLastShortFormPage = 255;
constexpr int kShortPrefixLength = 5;
constexpr int kLongPrefixLength = 7;
constexpr int kFullPageReplyLength = kShortPrefixLength + 2 * kPageBytes;
constexpr int kOneBlockReplyLength = kShortPrefixLength + 2 * kBlockBytes;

const QString kOk = QStringLiteral("OK");

struct BlockPlace {
    qint32 block;
    qint32 page() const { return block / 4; }
    int offset() const { return (block % 4) * kBlockBytes; }
    bool longForm() const { return page() > kLastShortFormPage; }
    int prefixLength() const { return longForm() ? kLongPrefixLength : kShortPrefixLength; }

    QString pageSelectLine() const {
        if (!longForm())
            return QStringLiteral("eadd ") + spacedNumber(qint64(page()));
        return QStringLiteral("eadd ") + spacedNumber(qint64(page() % 256)) + QLatin1Char(',') +
               spacedNumber(qint64(block / 1024));
    }
    QString offsetSelectLine() const { return QStringLiteral("add ") + spacedNumber(qint64(offset())); }
    // The write reply: the block's byte address, its last 4 hex digits (6 in the long form), then '>'.
    QString writeReply() const {
        const int digits = longForm() ? 6 : 4;
        const qint64 address = qint64(block) * kBlockBytes;
        const qint64 mask = (qint64(1) << (4 * digits)) - 1;
        return QStringLiteral("%1>").arg(address & mask, digits, 16, QLatin1Char('0')).toUpper();
    }
};

// Starts one step: no reply line and no ready flag from before, and the count of completed lines, so
// that only a line completed after this step's send is taken as its answer.
quint64 beginStep() {
    gLastLine.clear();
    gLineReady = false;
    return gLinesCompleted;
}

// A line of the running exchange was left without its answer (its time ran out, or a Cancel ended the
// wait): should the exchange fail, the line may still reach the device, or its answer come, later.
bool gLineUnanswered = false;

void noteAnswered(bool answered) {
    gLineUnanswered = gLineUnanswered || !answered;
}

// An exchange that fails after a line went unanswered leaves nothing of itself on the link.
class ExchangeOutcome {
  public:
    ExchangeOutcome() { gLineUnanswered = false; }
    ~ExchangeOutcome() {
        if (!succeeded_ && gLineUnanswered)
            abandonUnansweredLines();
    }
    ExchangeOutcome(const ExchangeOutcome&) = delete;
    ExchangeOutcome& operator=(const ExchangeOutcome&) = delete;
    bool result(bool succeeded) {
        succeeded_ = succeeded;
        return succeeded;
    }

  private:
    bool succeeded_ = false;
};

// The interface's answers to the step: its lines completed after the step's send. A device's status
// report or packet may come before, between or right behind them, in the same read; it answers nothing.
QStringList answersSince(quint64 before) {
    return interfaceLinesSince(before);
}

// The step's latest answer, while the transfer was not cancelled (a Cancel ends every wait here at once,
// and the exchange then sends nothing more); empty while none came.
std::optional<QString> latestAnswerSince(quint64 before) {
    const QStringList answers = answersSince(before);
    if (isTransferCancelled() || answers.isEmpty())
        return std::nullopt;
    return answers.last();
}

// Sends the line and waits for the interface's answer to it; true when that answer is "OK".
bool sendExpectingOk(const QString& line, qint64 timeoutMs) {
    if (isTransferCancelled())
        return false;
    const quint64 before = beginStep();
    const qint64 start = clock().nowMs();
    sendCommandLine(line);
    waitForReply([before] { return !answersSince(before).isEmpty(); }, start + timeoutMs);
    noteAnswered(!answersSince(before).isEmpty());
    return latestAnswerSince(before) == kOk;
}

// The command channel has taken every line (a bridge send may still be under way in an outer handler),
// and the lines sent before have had their answers or their time: a late one is not read as this
// attempt's.
bool channelFree() {
    if (!waitForReply([] { return !isSendInProgress(); }, clock().nowMs() + kBlockStepTimeoutMs))
        return false;
    awaitOwedReplies();
    return !isTransferCancelled();
}

// One write attempt after the page and offset are selected: the write command, its address reply, the
// data line, its echo and the "OK" after it. The echo is compared only once the line after it is in,
// however the reply was split across reads.
enum class WriteResult { Written, EchoFailed, Refused };

WriteResult writeBlockData(const BlockPlace& place, int length, qint16 memoryBank) {
    QString command = QStringLiteral("BWRI ") + plainNumber(qint64(blockWriteGuard()));
    if (memoryBank != 0)
        command += QLatin1Char(',') + plainNumber(qint64(memoryBank));
    const QString expectedReply = place.writeReply();
    if (isTransferCancelled())
        return WriteResult::Refused;
    const quint64 before = beginStep();
    qint64 start = clock().nowMs();
    sendCommandLine(command);
    // The address reply stays open for the echo. A device's status report or packet ahead of it is no
    // reply; any line of the interface's that completes is a refusal.
    const auto replied = [&] {
        return (gLastLine.size() >= expectedReply.size() && !isDeviceLine(gLastLine)) ||
               !answersSince(before).isEmpty();
    };
    waitForReply(replied, start + kBlockStepTimeoutMs);
    noteAnswered(replied());
    const QString data = hexText(gBlockBuffer, length);
    if (isTransferCancelled()) {
        // The device may have taken the command and wait for its data: it gets the line, or it would
        // take the next command for it. Nothing waits for the echo.
        if (answersSince(before).isEmpty())
            sendCommandLine(data);
        return WriteResult::Refused;
    }
    if (!answersSince(before).isEmpty() || gLastLine != expectedReply)
        return WriteResult::Refused;

    const quint64 beforeData = gLinesCompleted;
    gLineReady = false;
    start = clock().nowMs();
    sendCommandLine(data);
    // The echo completes the open address line; the interface's line after it is the acknowledgement.
    const auto answered = [beforeData] { return answersSince(beforeData).size() >= 2; };
    waitForReply(answered, start + kBlockEchoTimeoutMs);
    noteAnswered(answered());
    if (isTransferCancelled())
        return WriteResult::Refused;
    const QStringList answers = answersSince(beforeData);
    if (answers.size() >= 2 && answers[answers.size() - 2].endsWith(data) && answers.last() == kOk)
        return WriteResult::Written;
    return WriteResult::EchoFailed;
}

}  // namespace

int blockWriteGuard() {
    bool ok = false;
    const int value = setting(QStringLiteral("Devices/WriteGuard"), kDefaultWriteGuard).toInt(&ok);
    return ok && value >= 10 && value <= 99 ? value : kDefaultWriteGuard;
}

bool putBlock(qint32 block, qint16 memoryBank, qint16 length) {
    if (length < 1 || length > kBlockBytes) {
        showMessage(QStringLiteral("Warning: Data not written to device."), MessageButtons::Ok,
                    MessageIcon::Critical, QStringLiteral("Wrong Length"));
        return false;
    }
    if (block < 0)
        return false;
    DeviceExchangeScope exchange;
    if (!exchange.acquired())
        return false;
    ExchangeOutcome outcome;
    const BlockPlace place{block};
    bool written = false;
    for (int attempt = 0; attempt < kBlockAttempts && !written && !isTransferCancelled(); ++attempt) {
        // A late answer to an earlier line would pass for the page select's.
        awaitOwedReplies();
        if (!sendExpectingOk(place.pageSelectLine(), kBlockStepTimeoutMs))
            return false;
        if (!sendExpectingOk(place.offsetSelectLine(), kBlockStepTimeoutMs))
            return false;
        const WriteResult result = writeBlockData(place, length, memoryBank);
        if (result == WriteResult::Refused)
            return false;
        written = result == WriteResult::Written;
    }
    processPendingEvents();
    return outcome.result(written);
}

bool getBlock64(qint32 block, qint16 memoryBank, qint16 length) {
    if (length < 1 || length > kBlockBytes || block < 0)
        return false;
    DeviceExchangeScope exchange;
    if (!exchange.acquired())
        return false;
    const BlockPlace place{block};
    const int expectedLength = place.prefixLength() + 2 * length;
    QString readLine = QStringLiteral("bre ") + spacedNumber(qint64(length));
    if (memoryBank == 1)
        readLine += QStringLiteral(",1");
    uint8_t bytes[kBlockBytes];
    ExchangeOutcome outcome;
    for (int attempt = 0; attempt < kBlockAttempts && !isTransferCancelled(); ++attempt) {
        if (!channelFree())
            continue;
        if (!sendExpectingOk(place.pageSelectLine(), kBlockStepTimeoutMs))
            return false;
        // A refused offset still lets the read go out, but its data cannot be trusted.
        const bool offsetSelected = sendExpectingOk(place.offsetSelectLine(), kBlockStepTimeoutMs);
        if (isTransferCancelled())
            return false;
        const quint64 before = beginStep();
        const qint64 start = clock().nowMs();
        sendCommandLine(readLine);
        const auto replied = [&] {
            const std::optional<QString> reply = latestAnswerSince(before);
            return reply && reply->size() == expectedLength;
        };
        waitForReply(replied, start + kBlockReadTimeoutMs);
        noteAnswered(!answersSince(before).isEmpty());
        if (offsetSelected && replied() &&
            readReplyBytes(*latestAnswerSince(before), place.prefixLength(), length, bytes)) {
            std::copy(bytes, bytes + length, gBlockBuffer);
            return outcome.result(true);
        }
    }
    return false;
}

namespace {

// One page read; a reply of one block counts only when `oneBlockAllowed`.
bool readPage(qint16 page, bool oneBlockAllowed) {
    if (page < 0)
        return false;
    DeviceExchangeScope exchange;
    if (!exchange.acquired())
        return false;
    const QString pageLine = QStringLiteral("eadd ") + spacedNumber(qint64(page));
    uint8_t bytes[kPageBytes];
    ExchangeOutcome outcome;
    for (int attempt = 0; attempt < kBlockAttempts && !isTransferCancelled(); ++attempt) {
        if (!channelFree())
            continue;
        const bool pageSelected = sendExpectingOk(pageLine, kBlockStepTimeoutMs);
        const bool offsetSelected = sendExpectingOk(QStringLiteral("add 0"), kBlockStepTimeoutMs);
        if (isTransferCancelled())
            return false;
        const quint64 before = beginStep();
        const qint64 start = clock().nowMs();
        sendCommandLine(u"bre");
        const auto replied = [before] {
            const std::optional<QString> reply = latestAnswerSince(before);
            return reply && (reply->size() == kFullPageReplyLength || reply->size() == kOneBlockReplyLength);
        };
        waitForReply(replied, start + kPageReadTimeoutMs);
        noteAnswered(!answersSince(before).isEmpty());
        if (!pageSelected || !offsetSelected || !replied())
            continue;
        const QString reply = *latestAnswerSince(before);
        const int count = reply.size() == kFullPageReplyLength ? kPageBytes : kBlockBytes;
        if (count != kPageBytes && !oneBlockAllowed)
            continue;
        if (readReplyBytes(reply, kShortPrefixLength, count, bytes)) {
            std::copy(bytes, bytes + count, gBlockBuffer);
            return outcome.result(true);
        }
    }
    return false;
}

}  // namespace

bool getBlock(qint16 page) {
    return readPage(page, true);
}

bool getWholePage(qint16 page) {
    return readPage(page, false);
}

}  // namespace kestal
