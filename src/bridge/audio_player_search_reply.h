#pragma once
// The SSDP search for LAN audio players: the two search datagrams and the reading of a reply's LOCATION
// header. Any host on the network may answer, so a reply counts only when it names its own address.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace kestal {

enum class SearchTarget {
    ZonePlayer,       // Sonos players
    OpenhomeProduct,  // Linn DS streamers
};

// The M-SEARCH datagram for a target: five header lines and an empty line, each ended by CR LF.
QByteArray searchDatagram(SearchTarget target);

// What a search reply's LOCATION header says.
struct SearchReply {
    QString url;      // the whole LOCATION URL
    QString address;  // its host: four dot-separated numbers
    bool linnDs = false;
};

// A reply too long to be a player's is cut at this length.
inline constexpr qsizetype kMaxSearchReplyBytes = 8192;

// The LOCATION of a finder's reply: "LOCATION: " in any case, the URL up to CR LF, and in it "//", a
// host of exactly four numbers 0 to 255 without blanks, an explicit port, and "Ds" as the first path
// segment for a Linn DS device. Nothing for any other reply.
std::optional<SearchReply> parseSearchReply(QByteArrayView datagram);
// The same, counting only a reply whose host is its sender, and of a Linn DS device only one whose URL
// is a plain http URL on that host (it is fetched).
std::optional<SearchReply> acceptedSearchReply(QByteArrayView datagram, quint32 senderIpv4);

// The console's reading: the host of the LOCATION URL, whether or not a port follows; nothing unless it
// is the sender's address.
std::optional<QString> consoleReplyHost(QByteArrayView datagram, quint32 senderIpv4);

}  // namespace kestal
