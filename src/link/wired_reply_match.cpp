#include "wired_reply_match.h"

namespace kestal {

namespace {

const QString kOk = QStringLiteral("OK");

WiredReplyMatch* gActiveMatch = nullptr;

}  // namespace

WiredReplyMatch::WiredReplyMatch(uint8_t code, std::optional<WiredDevice> from) : code_(code), from_(from) {
    if (!gActiveMatch) {
        gActiveMatch = this;
        active_ = true;
    }
}

WiredReplyMatch::~WiredReplyMatch() {
    if (active_)
        gActiveMatch = nullptr;
}

void WiredReplyMatch::messageGoesOut() {
    messageSent_ = true;
    acknowledged_ = false;
    if (reply_)
        previousReply_ = std::exchange(reply_, std::nullopt);
}

bool WiredReplyMatch::acknowledged() const {
    return active_ && acknowledged_;
}

void WiredReplyMatch::takeLine(const QString& line) {
    // Only the first "OK" after the message line answers it.
    if (messageSent_ && !acknowledged_ && line == kOk)
        acknowledged_ = true;
}

void WiredReplyMatch::takePacket(const WiredDevice& sender, const QByteArray& data) {
    if (code_ == 0 || data.isEmpty() || uint8_t(data[0]) != code_ || (from_ && sender != *from_))
        return;
    if (!acknowledged_) {
        // Before the "OK" nothing answers this message; a reply unlike the one taken for the message
        // before says that one may have been another message's.
        if (previousReply_ && data != *previousReply_)
            contradicted_ = true;
        return;
    }
    if (!reply_)
        reply_ = data;
    else if (data != *reply_)
        contradicted_ = true;
}

void noteLineForWiredMatch(const QString& line) {
    if (gActiveMatch)
        gActiveMatch->takeLine(line);
}

void notePacketForWiredMatch(const WiredDevice& sender, const QByteArray& data) {
    if (gActiveMatch)
        gActiveMatch->takePacket(sender, data);
}

}  // namespace kestal
