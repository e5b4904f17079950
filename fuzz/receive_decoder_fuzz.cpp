// Feeds arbitrary received text to the receive decoder, in pieces of varying sizes, on a link that
// decodes as text arrives and on one that holds partial text back.
#include "link/console_echo.h"
#include "link/link.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"

#include <cstdint>
#include <cstdlib>

using namespace kestal;

namespace {

class PieceLink final : public Link {
  public:
    bool isConnected() const override { return true; }
    void sendText(const QByteArray&) override {}
    bool collectReceived(QByteArray& received) override {
        received += std::exchange(next, QByteArray());
        return true;
    }
    bool decodesPartialText() const override { return partial; }
    QByteArray next;
    bool partial = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PieceLink link;
    installLink(LinkKind::Ftdi, &link);
    resetLinkState();
    receiveDecoder().reset();
    gFtdiConnected = true;
    link.partial = size > 0 && (data[0] & 1);
    // The first byte also sets the piece size, so splits at every place get tried.
    const size_t piece = size > 0 ? 1 + data[0] % 16 : 1;
    for (size_t at = 1; at < size; at += piece) {
        link.next = QByteArray(reinterpret_cast<const char*>(data + at),
                               static_cast<qsizetype>(std::min(piece, size - at)));
        receiveEvent();
    }
    if (gLastLine.size() > ReceiveDecoder::kMaxLineLength ||
        consoleEcho().text().size() > ConsoleEcho::kMaxCharacters)
        std::abort();
    if (gDataReplyCount < -1 || gDataReplyCount > 8)
        std::abort();
    return 0;
}
