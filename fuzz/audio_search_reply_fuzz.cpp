// Feeds arbitrary datagrams to the reading of audio-player search replies, as the finder and the console
// receive them from any host.
#include "audio_player_search_reply.h"

#include <cstdint>
#include <cstdlib>

using namespace kestal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView datagram(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    constexpr quint32 kSender = 0x7F000001;
    if (const std::optional<SearchReply> reply = parseSearchReply(datagram)) {
        // The address is plain dotted decimal, and the URL holds it after "//".
        for (const QChar c : reply->address) {
            if (!(c.isDigit() || c == u'.'))
                std::abort();
        }
        if (!reply->url.contains(QStringLiteral("//") + reply->address + u':'))
            std::abort();
    }
    if (const std::optional<SearchReply> reply = acceptedSearchReply(datagram, kSender)) {
        if (reply->address != QStringLiteral("127.0.0.1"))
            std::abort();
    }
    if (const std::optional<QString> host = consoleReplyHost(datagram, kSender)) {
        if (*host != QStringLiteral("127.0.0.1"))
            std::abort();
    }
    return 0;
}
