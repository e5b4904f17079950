#include "audio_player_search_reply.h"

#include "link/discovery_reply.h"

#include <QUrl>

namespace kestal {

namespace {

const QString kLocation = QStringLiteral("LOCATION: ");

// The URL after "LOCATION: " (any case) up to the CR LF that must end it.
std::optional<QString> locationUrl(QByteArrayView datagram) {
    const QString text = QString::fromLatin1(datagram.first(qMin(datagram.size(), kMaxSearchReplyBytes)));
    const qsizetype at = text.indexOf(kLocation, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    const qsizetype from = at + kLocation.size();
    const qsizetype end = text.indexOf(QStringLiteral("\r\n"), from);
    if (end < 0)
        return std::nullopt;
    return text.mid(from, end - from);
}

// The URL's host (the text after the first "//" up to the first ':' after it, or to its end) and the
// text after that ':' when there is one.
struct LocationHost {
    QStringView host;
    std::optional<QStringView> afterColon;
};

std::optional<LocationHost> splitHost(QStringView url) {
    const qsizetype slashes = url.indexOf(u"//");
    if (slashes < 0)
        return std::nullopt;
    const QStringView afterSlashes = url.mid(slashes + 2);
    const qsizetype colon = afterSlashes.indexOf(u':');
    if (colon < 0)
        return LocationHost{afterSlashes, std::nullopt};
    return LocationHost{afterSlashes.left(colon), afterSlashes.mid(colon + 1)};
}

// The address as four numbers, written exactly so: no blanks, signs or leading zeros.
std::optional<quint32> exactIpv4(QStringView text) {
    if (text.isEmpty() || text.trimmed().size() != text.size())
        return std::nullopt;
    return dottedIpv4(text);
}

}  // namespace

QByteArray searchDatagram(SearchTarget target) {
    QByteArray datagram =
        "M-SEARCH * HTTP/1.1\r\n"
        "HOST: 239.255.255.250:1900\r\n"
        "MAN: \"ssdp:discover\"\r\n"
        "MX: 1\r\n";
    datagram += target == SearchTarget::ZonePlayer ? "ST: urn:schemas-upnp-org:device:ZonePlayer:1\r\n"
                                                   : "ST: urn:av-openhome-org:service:Product:1\r\n";
    datagram += "\r\n";
    return datagram;
}

std::optional<SearchReply> parseSearchReply(QByteArrayView datagram) {
    const std::optional<QString> url = locationUrl(datagram);
    if (!url)
        return std::nullopt;
    const std::optional<LocationHost> split = splitHost(*url);
    if (!split || !split->afterColon)
        return std::nullopt;
    SearchReply reply;
    reply.address = split->host.toString();
    if (!exactIpv4(reply.address))
        return std::nullopt;
    // Port, first path segment, the rest.
    const QStringView afterColon = *split->afterColon;
    const qsizetype firstSlash = afterColon.indexOf(u'/');
    if (firstSlash >= 0) {
        const QStringView segments = afterColon.mid(firstSlash + 1);
        const qsizetype secondSlash = segments.indexOf(u'/');
        reply.linnDs = (secondSlash < 0 ? segments : segments.left(secondSlash)) == u"Ds";
    }
    reply.url = *url;
    return reply;
}

std::optional<SearchReply> acceptedSearchReply(QByteArrayView datagram, quint32 senderIpv4) {
    std::optional<SearchReply> reply = parseSearchReply(datagram);
    if (!reply || exactIpv4(reply->address) != senderIpv4)
        return std::nullopt;
    if (reply->linnDs) {
        // What QUrl reads is what would be fetched: a user part or an odd scheme must not lead elsewhere.
        const QUrl url(reply->url, QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != u"http" || !url.userInfo().isEmpty() ||
            url.host() != reply->address)
            return std::nullopt;
    }
    return reply;
}

std::optional<QString> consoleReplyHost(QByteArrayView datagram, quint32 senderIpv4) {
    const std::optional<QString> url = locationUrl(datagram);
    if (!url)
        return std::nullopt;
    const std::optional<LocationHost> split = splitHost(*url);
    if (!split)
        return std::nullopt;
    const QString host = split->host.toString();
    if (exactIpv4(host) != senderIpv4)
        return std::nullopt;
    return host;
}

}  // namespace kestal
