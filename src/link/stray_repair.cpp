#include "stray_repair.h"

#include "input_while_busy/input_while_busy.h"
#include "link/block_transfer.h"
#include "link/link_state.h"
#include "link/reply_wait.h"
#include "link/wired_bus.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

namespace kestal {

namespace {

// Copies a value or a whole array.
template <class T>
void copyValue(T& to, const T& from) {
    to = from;
}
template <class T, std::size_t N>
void copyValue(T (&to)[N], const T (&from)[N]) {
    std::copy(std::begin(from), std::end(from), std::begin(to));
}

// The state, kept: `visit` pairs each kept field with the live variable, so that one list of fields
// serves taking it and putting it back.
template <class Fields>
struct KeptFields : Fields {
    void take() {
        Fields::visit([](auto& kept, auto& live) { copyValue(kept, live); });
    }
    void putBack() {
        Fields::visit([](auto& kept, auto& live) { copyValue(live, kept); });
    }
};

// What the decoder sets as replies arrive.
struct DecodedFields {
    ReplyState reply;
    bool packetSeen = false;
    bool dataReplyReceived = false;
    bool versionReplyReceived = false;
    bool discoverReplyReceived = false;
    int dataReplyCount = 0;
    uint8_t dataReplyBytes[std::size(gDataReplyBytes)] = {};

    template <class F>
    void visit(F f) {
        f(reply, gReply);
        f(packetSeen, gPacketSeen);
        f(dataReplyReceived, gDataReplyReceived);
        f(versionReplyReceived, gVersionReplyReceived);
        f(discoverReplyReceived, gDiscoverReplyReceived);
        f(dataReplyCount, gDataReplyCount);
        f(dataReplyBytes, gDataReplyBytes);
    }
};

// What only the transfer's own code sets, the Cancel apart.
struct TransferFields {
    bool transferOk = false;
    uint8_t wiredTxBytes[std::size(gWiredTxBytes)] = {};
    int wiredTxCount = 0;
    uint8_t rawTxBytes[std::size(gRawTxBytes)] = {};
    uint8_t wiredImage[kWiredImageSize] = {};
    uint8_t blockBuffer[kBlockBufferSize] = {};

    template <class F>
    void visit(F f) {
        f(transferOk, gTransferOk);
        f(wiredTxBytes, gWiredTxBytes);
        f(wiredTxCount, gWiredTxCount);
        f(rawTxBytes, gRawTxBytes);
        f(wiredImage, gWiredMemoryImage);
        f(blockBuffer, gBlockBuffer);
    }
};

struct Kept {
    KeptFields<DecodedFields> decoded;
    KeptFields<TransferFields> transfer;
    bool cancelled = false;
};

std::optional<Kept>& kept() {
    static std::optional<Kept> k;
    return k;
}

void keep() {
    Kept& k = kept().emplace();
    k.decoded.take();
    k.transfer.take();
    k.cancelled = transferCancelFlag();
}

void putBack() {
    if (!kept())
        return;
    kept()->decoded.putBack();
    kept()->transfer.putBack();
    restoreTransferCancelFlag(kept()->cancelled);
}

// The link's state is kept from strays from the program's start on, before any transfer can begin
// (a transfer begins in the link, in the input rule's device exchanges or in a window, and any of them
// may come first). Every program that can receive a reply links this file: the receive decoder notes
// its decoding here.
[[maybe_unused]] const bool gKeptFromStrays = [] {
    TransferActivity::setStrayRepair(keep, putBack);
    return true;
}();

}  // namespace

void noteDecodedForStrayRepair() {
    if (kept() && TransferActivity::isRunning())
        kept()->decoded.take();
}

void noteCancelForStrayRepair() {
    if (!kept() || !TransferActivity::isRunning())
        return;
    kept()->transfer.transferOk = false;
    kept()->cancelled = true;
    kept()->decoded.reply.replyReceived = true;
}

}  // namespace kestal
