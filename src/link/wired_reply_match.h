#pragma once
// Which of the lines and packets that arrive answer the wired message that went out last. The interface
// answers a message line with "OK" once it has put the message on the bus, and only then can a device
// answer it; every packet names the device it comes from by its address. So a reply that arrives before
// that "OK" is left over from an earlier message (one the link carried twice, or the late answer of an
// exchange that gave up), and one from another address answers another device: neither is taken for this
// message's answer.
//
// A wired exchange holds one match while it runs (only one exchange runs at a time); the receive decoder
// hands it every completed reply line and every packet.
#include "wired_device.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace kestal {

class WiredReplyMatch {
  public:
    // Takes replies with `code` (byte 0 of the packet; 0 for a message that is answered by the interface
    // alone) from `from`, or from any device when none is given (a window that addresses none). A match
    // made while another one is active takes nothing.
    explicit WiredReplyMatch(uint8_t code = 0, std::optional<WiredDevice> from = std::nullopt);
    ~WiredReplyMatch();
    WiredReplyMatch(const WiredReplyMatch&) = delete;
    WiredReplyMatch& operator=(const WiredReplyMatch&) = delete;

    // The next message line is about to go out: its "OK", and after it its reply, are looked for. The
    // reply taken for the message before stays what a further reply is compared with until this "OK".
    void messageGoesOut();
    // The interface's "OK" to the message line came.
    bool acknowledged() const;
    // The message's reply: the first packet with the code from the device after the "OK", all its bytes
    // (the code first). None yet.
    const std::optional<QByteArray>& reply() const { return reply_; }
    // A further packet with the code from the device carried other bytes than the reply taken (for this
    // message, or for the one before until this one's "OK"): one of the two answered another message, so
    // the reply taken cannot be trusted. Holds for the rest of the match.
    bool contradicted() const { return contradicted_; }

  private:
    friend void noteLineForWiredMatch(const QString& line);
    friend void notePacketForWiredMatch(const WiredDevice& sender, const QByteArray& data);
    void takeLine(const QString& line);
    void takePacket(const WiredDevice& sender, const QByteArray& data);

    const uint8_t code_;
    const std::optional<WiredDevice> from_;
    bool active_ = false;
    bool messageSent_ = false;
    bool acknowledged_ = false;
    std::optional<QByteArray> reply_;
    std::optional<QByteArray> previousReply_;
    bool contradicted_ = false;
};

// The receive decoder hands over each completed reply line and each packet (its data bytes d0 to
// d(n - 1)) to the active match, if any.
void noteLineForWiredMatch(const QString& line);
void notePacketForWiredMatch(const WiredDevice& sender, const QByteArray& data);

}  // namespace kestal
