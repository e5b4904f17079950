#include "wired_reply_match.h"

#include "common/clock.h"
#include "common/message_box.h"
#include "link_hooks.h"
#include "reply_wait.h"

#include <vector>

namespace kestal {

namespace {

const QString kOk = QStringLiteral("OK");

// A settle that keeps hearing dropped replies (left-overs, owed ones) still ends.
constexpr int kMaxQuietRounds = 20;

// The requests of one kind (a reply code) to one device, or to any device, in the running operation.
struct ReplyStream {
    uint8_t code = 0;
    std::optional<WiredDevice> from;
    bool severalAnswer = false;
    // A request of the stream was acknowledged in this operation: replies from now on are counted.
    bool counting = false;
    bool sent = false;          // the latest request went out
    bool acknowledged = false;  // ... and its "OK" came
    std::optional<QByteArray> reply;
    // The reply taken may be the late one of a given-up request: a further one replaces it.
    bool replyMayBeLate = false;
    QList<QByteArray> replies;  // severalAnswer: every reply since the "OK"
    bool answeredTwice = false;
    // Replies of given-up requests that may still turn up.
    int owed = 0;

    bool takes(const WiredDevice& sender, const QByteArray& data) const {
        return code != 0 && !data.isEmpty() && uint8_t(data[0]) == code && (!from || sender == *from);
    }
    bool awaitingReply() const { return code != 0 && sent && acknowledged && !reply && !severalAnswer; }
};

struct OwedReplies {
    uint8_t code = 0;
    std::optional<WiredDevice> from;
    int count = 0;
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

int streamFor(uint8_t code, const std::optional<WiredDevice>& from, bool severalAnswer) {
    for (int i = 0; i < int(gLedger.streams.size()); ++i) {
        const ReplyStream& stream = gLedger.streams[size_t(i)];
        if (stream.code == code && stream.from == from && stream.severalAnswer == severalAnswer)
            return i;
    }
    ReplyStream stream;
    stream.code = code;
    stream.from = from;
    stream.severalAnswer = severalAnswer;
    for (int i = 0; i < gOwed.size(); ++i) {
        if (gOwed[i].code == code && gOwed[i].from == from) {
            stream.owed = gOwed.takeAt(i).count;
            break;
        }
    }
    gLedger.streams.push_back(stream);
    return int(gLedger.streams.size()) - 1;
}

void endLedger() {
    for (const ReplyStream& stream : gLedger.streams) {
        const int owed = stream.owed + (stream.awaitingReply() ? 1 : 0);
        if (owed > 0)
            gOwed.append({stream.code, stream.from, owed});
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
        stream.counting = true;
    }
}

void takePacket(const WiredDevice& sender, const QByteArray& data, bool whole) {
    for (int i = 0; i < int(gLedger.streams.size()); ++i) {
        ReplyStream& stream = gLedger.streams[size_t(i)];
        // A cut or damaged reply carries no answer at all.
        if (!stream.takes(sender, data) || !whole)
            continue;
        gLedger.lastReplyMs = clock().nowMs();
        const bool open = i == gLedger.current && stream.sent && stream.acknowledged;
        if (stream.severalAnswer) {
            if (open)
                stream.replies.append(data);
            continue;
        }
        if (open && !stream.reply) {
            stream.reply = data;
            // The given-up request's reply or this one's: if another follows, that one is this request's.
            stream.replyMayBeLate = stream.owed > 0;
            stream.owed = 0;
            continue;
        }
        if (open && stream.replyMayBeLate) {
            stream.reply = data;
            stream.replyMayBeLate = false;
            continue;
        }
        if (stream.owed > 0) {
            // Before the request's "OK": the late answer to one that was given up.
            --stream.owed;
            continue;
        }
        // Left over from before the operation.
        if (!stream.counting)
            continue;
        // A request already answered is answered again.
        stream.answeredTwice = true;
        gLedger.doubted = true;
    }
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

WiredReplyMatch::WiredReplyMatch(uint8_t code, std::optional<WiredDevice> from, bool severalAnswer) {
    if (gLedger.depth == 0)
        ownOperation_.emplace();
    stream_ = streamFor(code, from, severalAnswer);
}

WiredReplyMatch::~WiredReplyMatch() = default;

void WiredReplyMatch::messageGoesOut() {
    if (gLedger.current >= 0) {
        // A request given up on may still be answered.
        ReplyStream& previous = gLedger.streams[size_t(gLedger.current)];
        if (previous.awaitingReply())
            ++previous.owed;
        previous.sent = false;
    }
    gLedger.current = stream_;
    ReplyStream& stream = gLedger.streams[size_t(stream_)];
    stream.sent = true;
    stream.acknowledged = false;
    stream.reply.reset();
    stream.replyMayBeLate = false;
    stream.replies.clear();
}

void WiredReplyMatch::awaitLateReplyDecided() {
    ReplyStream& stream = gLedger.streams[size_t(stream_)];
    if (stream.replyMayBeLate)
        waitForReply([&stream] { return !stream.replyMayBeLate || gLedger.doubted; },
                     clock().nowMs() + kWiredQuietMs);
    // No other came: the late one never will.
    gLedger.streams[size_t(stream_)].replyMayBeLate = false;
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
    if (gLedger.depth > 0) {
        takePacket(sender, data, whole);
        return;
    }
    // Between operations a reply answers nothing but a given-up request: it is owed no longer.
    if (!whole || data.isEmpty())
        return;
    for (int i = 0; i < gOwed.size(); ++i) {
        OwedReplies& owed = gOwed[i];
        if (owed.code == uint8_t(data[0]) && (!owed.from || *owed.from == sender) && --owed.count <= 0)
            gOwed.removeAt(i--);
    }
}

void forgetOwedWiredReplies() {
    gOwed.clear();
}

}  // namespace kestal
