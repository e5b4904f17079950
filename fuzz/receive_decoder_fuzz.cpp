// Feeds arbitrary received text to the receive decoder, in pieces of varying sizes, on a link that
// decodes as text arrives and on one that holds partial text back.
#include "link/console_echo.h"
#include "link/link.h"
#include "link/link_state.h"
#include "link/receive_decoder.h"
#include "link/reply_lines.h"
#include "support/fake_link.h"

#include <cstdint>
#include <cstdlib>

using namespace kestal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Both links live across runs; each run starts from empty link state, decoder and console.
    static test::FakeLink partialLink(&gFtdiConnected, true);
    static test::FakeLink holdingLink(&gFtdiConnected, false);
    test::FakeLink& link = size > 0 && (data[0] & 1) ? partialLink : holdingLink;
    link.incoming.clear();
    link.sent.clear();
    installLink(LinkKind::Ftdi, &link);
    resetLinkState();
    receiveDecoder().reset();
    consoleEcho().setText(QString());
    gFtdiConnected = true;
    // The first byte also sets the piece size, so splits at every place get tried.
    const size_t piece = size > 0 ? 1 + data[0] % 16 : 1;
    for (size_t at = 1; at < size; at += piece) {
        link.incoming.append(QByteArray(reinterpret_cast<const char*>(data + at),
                                        static_cast<qsizetype>(std::min(piece, size - at))));
        receiveEvent();
    }
    installLink(LinkKind::Ftdi, nullptr);
    if (gLastLine.size() > ReceiveDecoder::kMaxLineLength ||
        consoleEcho().text().size() > ConsoleEcho::kMaxCharacters)
        std::abort();
    if (gDataReplyCount < -1 || gDataReplyCount > 8)
        std::abort();
    // A packet taken as whole carries exactly the bytes its data field spells, nothing filled in.
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    PacketFields fields = PacketFields::Malformed;
    const auto packet = parseRadioPacket(text, &fields);
    if (packet && packet->exact) {
        const QByteArray bytes(reinterpret_cast<const char*>(packet->data.data()), packet->count);
        const QString spelled = QString::fromLatin1(bytes.toHex());
        if (!text.endsWith(u',' + spelled, Qt::CaseInsensitive))
            std::abort();
    }
    return 0;
}
