#pragma once
// Which of the lines and packets that arrive answer the wired messages that went out. The interface
// answers a message line with "OK" once it has put the message on the bus, and only then can a device
// answer it; every packet names the device it comes from by its address, but no data reply names the
// request it answers. So a reply is taken for a request only when it cannot be another request's:
//
// - A reply before the request's "OK" is not this request's. While nothing of the operation was answered
//   yet it is left over from before (dropped); once a request of the same kind to the same device was
//   answered, it is a second answer to that one.
// - The first reply after the "OK" is the request's; any further one (same bytes or not) answers a
//   request that was answered already: the link carried one twice, or a second device answers the same
//   address. Either way the replies taken cannot be trusted.
// - A reply that was still owed when a request was given up (its "OK" came, its reply did not) may turn
//   up as late as that request would have waited for it. Until then it is owed: whatever reply of its
//   kind from its device comes meanwhile is taken for it (dropped), wherever it lands, and a read of
//   that kind from that device waits for it (or for its deadline) before its next request goes out, so
//   the next request's reply is never the given-up one's. A reply later than its own deadline is no
//   answer of any request: it counts as any unexpected reply does.
// - A damaged reply (a cut line, a pair of digits that is no hex) is no reply at all.
//
// The replies are counted across a whole operation (a Download, a discovery), not one call: a reply that
// turns up after a read returned, until the operation settles, counts against it. An operation settles by
// waiting out a short quiet time after its last reply, so that a second device answering late is heard
// before anything is stored; only then does it tell whether its result can be trusted.
//
// Reads and checks that run outside an operation get one of their own for their length. Only one
// wired exchange runs at a time; the receive decoder hands every completed reply line and every packet
// to the ledger.
#include "wired_device.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace kestal {

// How long an operation waits after its last reply before it counts as complete.
inline constexpr qint64 kWiredQuietMs = 60;

// One operation's ledger of requests and replies. Operations nest: an inner one joins the outer one,
// which alone settles.
class WiredReadOperation {
  public:
    WiredReadOperation();
    ~WiredReadOperation();
    WiredReadOperation(const WiredReadOperation&) = delete;
    WiredReadOperation& operator=(const WiredReadOperation&) = delete;

    // Waits out the quiet time after the last reply of the operation, then tells whether every reply
    // was its request's alone; when not, says so ("Error communicating with the device (2).", unless
    // the transfer was cancelled). Starts the next stretch of the operation with no doubt: what
    // arrives afterwards counts against what is stored next.
    [[nodiscard]] bool settle();
    // The same, without a word: for a caller that tells the user itself.
    [[nodiscard]] bool settleQuietly();

    // Whether a reply so far could not be trusted.
    static bool doubted();
    // No operation was running when this one began: it is the one that settles.
    bool outermost() const { return outermost_; }

  private:
    const bool outermost_;
};

class WiredReplyMatch {
  public:
    // Takes replies with `code` (byte 0 of the packet; 0 for a message that is answered by the interface
    // alone) from `from`, or from any device when none is given (a window that addresses none).
    // `severalAnswer`: one message may be answered by several devices (a bus search): further replies are
    // kept as they come, not doubted. `replyWithinMs`: how long after the interface's "OK" the request's
    // reply may still come (as long as its caller waits for it); a request given up owes its reply that
    // long.
    explicit WiredReplyMatch(uint8_t code = 0, std::optional<WiredDevice> from = std::nullopt,
                             bool severalAnswer = false, qint64 replyWithinMs = 0);
    ~WiredReplyMatch();
    WiredReplyMatch(const WiredReplyMatch&) = delete;
    WiredReplyMatch& operator=(const WiredReplyMatch&) = delete;

    // The next message line is about to go out: its "OK", and after it its reply, are looked for.
    void messageGoesOut();
    // The interface's "OK" to the message line came.
    bool acknowledged() const;
    // The message's reply: the first whole packet with the code from the device after the "OK", all
    // its bytes (the code first). None yet.
    std::optional<QByteArray> reply() const;
    // Waits until every reply of this kind that a given-up request still owes has come or is past its
    // deadline: called before the next request goes out, so that no owed reply can come after it.
    // Returns at once when none is owed. A link that lost its device is given a lone line end, which
    // brings it back when its device is (an owed reply can still come then), before the wait goes on.
    void awaitOwedReplies();
    // Every whole reply after the "OK", in order (several for a message that several devices answer).
    QList<QByteArray> replies() const;
    // A reply of the operation cannot be trusted (see above). Holds until the operation settles.
    bool contradicted() const;
    // A request of this match's kind was answered more than once since the operation last settled: two
    // devices answer one address, or the link carried a reply twice.
    bool answeredTwice() const;

  private:
    std::optional<WiredReadOperation> ownOperation_;
    int stream_ = -1;
};

// The receive decoder hands over each completed reply line and each packet (its data bytes d0 to
// d(n - 1)); `whole`: the packet carried exactly the bytes it announced.
void noteLineForWiredMatch(const QString& line);
void notePacketForWiredMatch(const WiredDevice& sender, const QByteArray& data, bool whole = true);

// Forgets the replies still owed by given-up requests (a fresh program).
void forgetOwedWiredReplies();

}  // namespace kestal
