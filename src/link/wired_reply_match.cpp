#include "wired_reply_match.h"

#include "command_channel.h"
#include "common/clock.h"
#include "common/message_box.h"
#include "link_hooks.h"
#include "reply_wait.h"

#include <algorithm>
#include <vector>

namespace kestal {

namespace {

const QString kOk = QStringLiteral("OK");

// A settle that keeps hearing dropped replies (left-overs, owed ones) still ends.
constexpr int kMaxQuietRounds = 20;

// When each reply still owed by a given-up request can come no more, on the clock.
using OwedDeadlines = QList<qint64>;

// Forgets the owed replies whose deadline has passed: a reply that late answers no request.
void dropPastDue(OwedDeadlines& owed) {
    const qint64 now = clock().nowMs();
    owed.removeIf([now](qint64 until) { return until <= now; });
}

// The requests of one kind (a reply code) to one device, or to any device, in the running operation.
struct ReplyStream {
    uint8_t code = 0;
    std::optional<WiredDevice> from;
    bool severalAnswer = false;
    qint64 replyWithinMs = 0;
    // A request of the stream was acknowledged in this operation: replies from now on are counted.
    bool counting = false;
    bool sent = false;          // the latest request went out
    bool acknowledged = false;  // ... and its "OK" came
    qint64 acknowledgedAtMs = 0;
    std::optional<QByteArray> reply;
    QList<QByteArray> replies;  // severalAnswer: every reply since the "OK"
    bool answeredTwice = false;
    // Replies of given-up requests that may still turn up.
    OwedDeadlines owed;
    // What the links had refused as the latest request went out.
    quint64 refusedBeforeRequest = 0;

    bool takes(const WiredDevice& sender, const QByteArray& data) const {
        return code != 0 && !data.isEmpty() && uint8_t(data[0]) == code && (!from || sender == *from);
    }
    bool awaitingReply() const { return code != 0 && sent && acknowledged && !reply && !severalAnswer; }
    // The latest request is given up while its reply may still come. One given up before its "OK" (the
    // link lost right behind its line) may still have reached the device, whose answer then comes through
    // the link once it is back: it is owed from now, unless the link refused its line.
    void giveUp() {
        if (awaitingReply())
            owed.append(acknowledgedAtMs + replyWithinMs);
        else if (code != 0 && sent && !acknowledged && !reply && !severalAnswer &&
                 textsRefused() == refusedBeforeRequest)
            owed.append(clock().nowMs() + replyWithinMs);
    }
};

struct OwedReplies {
    uint8_t code = 0;
    std::optional<WiredDevice> from;
    OwedDeadlines until;
};

struct Ledger {
    int depth = 0;
    bool doubted = false;
    std::optional<qint64> lastReplyMs;
    std::vector<ReplyStream> streams;
    int current = -1;  // the stream whose request went out last
};

Ledger gLedger;
// What the operations that ended still wait for, by stream.
QList<OwedReplies> gOwed;

int streamFor(uint8_t code, const std::optional<WiredDevice>& from, bool severalAnswer,
              qint64 replyWithinMs) {
    for (int i = 0; i < int(gLedger.streams.size()); ++i) {
        const ReplyStream& stream = gLedger.streams[size_t(i)];
        if (stream.code == code && stream.from == from && stream.severalAnswer == severalAnswer)
            return i;
    }
    ReplyStream stream;
    stream.code = code;
    stream.from = from;
    stream.severalAnswer = severalAnswer;
    stream.replyWithinMs = replyWithinMs;
    for (int i = 0; i < gOwed.size(); ++i) {
        if (gOwed[i].code == code && gOwed[i].from == from) {
            stream.owed = gOwed.takeAt(i).until;
            dropPastDue(stream.owed);
            break;
        }
    }
    gLedger.streams.push_back(stream);
    return int(gLedger.streams.size()) - 1;
}

void endLedger() {
    for (ReplyStream& stream : gLedger.streams) {
        stream.giveUp();
        dropPastDue(stream.owed);
        if (!stream.owed.isEmpty())
            gOwed.append({stream.code, stream.from, stream.owed});
    }
    gLedger = Ledger();
}

void takeLine(const QString& line) {
    if (gLedger.current < 0 || line != kOk)
        return;
    // Only the first "OK" after the message line answers it.
    ReplyStream& stream = gLedger.streams[size_t(gLedger.current)];
    if (stream.sent && !stream.acknowledged) {
        stream.acknowledged = true;
        stream.acknowledgedAtMs = clock().nowMs();
        stream.counting = true;
    }
}

// A reply that no stream of the running operation looks for answers nothing but a request given up
// before: it is owed no longer.
void takeOwedElsewhere(const WiredDevice& sender, const QByteArray& data) {
    for (int i = 0; i < gOwed.size(); ++i) {
        OwedReplies& owed = gOwed[i];
        if (owed.code != uint8_t(data[0]) || (owed.from && *owed.from != sender))
            continue;
        dropPastDue(owed.until);
        if (!owed.until.isEmpty())
            owed.until.removeFirst();
        if (owed.until.isEmpty())
            gOwed.removeAt(i--);
    }
}

void takePacket(const WiredDevice& sender, const QByteArray& data, bool whole) {
    // A cut or damaged reply carries no answer at all.
    if (!whole || data.isEmpty())
        return;
    bool looked = false;
    for (int i = 0; i < int(gLedger.streams.size()); ++i) {
        ReplyStream& stream = gLedger.streams[size_t(i)];
        if (!stream.takes(sender, data))
            continue;
        looked = true;
        gLedger.lastReplyMs = clock().nowMs();
        const bool open = i == gLedger.current && stream.sent && stream.acknowledged;
        if (stream.severalAnswer) {
            if (open)
                stream.replies.append(data);
            continue;
        }
        dropPastDue(stream.owed);
        if (!stream.owed.isEmpty()) {
            // A given-up request's reply may still come: nothing tells this one from it.
            stream.owed.removeFirst();
            continue;
        }
        if (open && !stream.reply) {
            stream.reply = data;
            continue;
        }
        // Left over from before the operation.
        if (!stream.counting)
            continue;
        // A request already answered is answered again: the link carried one twice, or a second device
        // answers the address.
        stream.answeredTwice = true;
        gLedger.doubted = true;
    }
    if (!looked)
        takeOwedElsewhere(sender, data);
}

}  // namespace

WiredReadOperation::WiredReadOperation() : outermost_(gLedger.depth == 0) {
    ++gLedger.depth;
}

WiredReadOperation::~WiredReadOperation() {
    if (--gLedger.depth == 0)
        endLedger();
}

bool WiredReadOperation::doubted() {
    return gLedger.doubted;
}

bool WiredReadOperation::settleQuietly() {
    for (int round = 0; round < kMaxQuietRounds && !gLedger.doubted && gLedger.lastReplyMs; ++round) {
        const qint64 last = *gLedger.lastReplyMs;
        if (clock().nowMs() >= last + kWiredQuietMs)
            break;
        waitForReply([last] { return gLedger.doubted || gLedger.lastReplyMs != last; }, last + kWiredQuietMs);
        if (isTransferCancelled())
            break;
    }
    const bool trusted = !gLedger.doubted;
    gLedger.doubted = false;
    for (ReplyStream& stream : gLedger.streams)
        stream.answeredTwice = false;
    return trusted;
}

bool WiredReadOperation::settle() {
    if (settleQuietly())
        return true;
    if (!isTransferCancelled()) {
        showMessage(QStringLiteral("Error communicating with the device (2)."), MessageButtons::Ok,
                    MessageIcon::Critical, QStringLiteral("Trouble"));
        callHook(linkHooks().untickWiredPirAutoUpdate);
    }
    return false;
}

WiredReplyMatch::WiredReplyMatch(uint8_t code, std::optional<WiredDevice> from, bool severalAnswer,
                                 qint64 replyWithinMs) {
    if (gLedger.depth == 0)
        ownOperation_.emplace();
    stream_ = streamFor(code, from, severalAnswer, replyWithinMs);
}

WiredReplyMatch::~WiredReplyMatch() = default;

void WiredReplyMatch::messageGoesOut() {
    if (gLedger.current >= 0) {
        // A request given up on may still be answered.
        ReplyStream& previous = gLedger.streams[size_t(gLedger.current)];
        previous.giveUp();
        previous.sent = false;
    }
    gLedger.current = stream_;
    ReplyStream& stream = gLedger.streams[size_t(stream_)];
    stream.sent = true;
    stream.refusedBeforeRequest = textsRefused();
    stream.acknowledged = false;
    stream.reply.reset();
    stream.replies.clear();
}

void WiredReplyMatch::awaitOwedReplies() {
    // By index: a handler inside the wait may add streams.
    const int index = stream_;
    const auto owed = [index]() -> OwedDeadlines& { return gLedger.streams[size_t(index)].owed; };
    dropPastDue(owed());
    if (owed().isEmpty())
        return;
    const qint64 lastDeadline = *std::max_element(owed().begin(), owed().end());
    const auto allCame = [&owed] {
        dropPastDue(owed());
        return owed().isEmpty();
    };
    waitForReply(allCame, lastDeadline);
    // A link that lost its device ends the wait; but the device may be back already, an adapter plugged
    // in again, and an owed reply still come through it. A lone line end brings a link that is back into
    // use (as its comeback does before any text) and the wait goes on; one still away refuses it.
    if (!allCame() && activeLinkLostItsDevice()) {
        send(QStringLiteral("\r"));
        if (!activeLinkLostItsDevice())
            waitForReply(allCame, lastDeadline);
    }
    dropPastDue(owed());
}

bool WiredReplyMatch::acknowledged() const {
    return gLedger.current == stream_ && gLedger.streams[size_t(stream_)].acknowledged;
}

std::optional<QByteArray> WiredReplyMatch::reply() const {
    return gLedger.streams[size_t(stream_)].reply;
}

QList<QByteArray> WiredReplyMatch::replies() const {
    return gLedger.streams[size_t(stream_)].replies;
}

bool WiredReplyMatch::contradicted() const {
    return gLedger.doubted;
}

bool WiredReplyMatch::answeredTwice() const {
    return gLedger.streams[size_t(stream_)].answeredTwice;
}

void noteLineForWiredMatch(const QString& line) {
    if (gLedger.depth > 0)
        takeLine(line);
}

void notePacketForWiredMatch(const WiredDevice& sender, const QByteArray& data, bool whole) {
    // Between operations a reply answers nothing but a given-up request.
    takePacket(sender, data, whole);
}

void forgetOwedWiredReplies() {
    gOwed.clear();
}

}  // namespace kestal
