#pragma once
// The replies of bridges to a discovery request, as the discovery list keeps them and as the bridge
// connection picks bridges from them. Replies come from anyone on the network: they are bounded and
// only ever shown as plain text.
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestal {

// A reply is read up to this many bytes; the rest of a longer datagram is dropped.
inline constexpr qsizetype kMaxDiscoveryReplyBytes = 1024;
// One listing keeps at most this many replies; later ones are ignored.
inline constexpr int kMaxDiscoveryEntries = 32;
// One auto-detection takes at most this many bridges.
inline constexpr int kMaxDiscoveredBridges = 10;

// One entry of the discovery list: the sender's address, a line feed and the reply (one character per
// byte), every run of blanks reduced to one blank.
QString discoveryEntry(const QString& senderAddress, QByteArrayView reply);
// The text after the first "@" of an entry (to its end), or nothing when it has none.
std::optional<QString> textAfterAt(const QString& entry);
// The entry with " (" + hostName + ")" appended, or unchanged when hostName is empty.
QString withHostName(const QString& entry, const QString& hostName);

// The IPv4 address that a text holds in dotted-decimal form (four numbers 0 to 255 without leading
// zeros, blanks and line ends around it allowed), or nothing.
std::optional<quint32> dottedIpv4(QStringView text);

struct DiscoveredBridge {
    QString name;     // the reply's first line, cleaned
    QString address;  // the sender's address
    QString detail;   // the reply's second line, cleaned
    bool inUse = false;
    QString usedBy;  // what followed "BUSY@" on the last such line
};

// The bridges of a discovery list, in order: entries without a second reply line are skipped, and so
// is a bridge that answered twice (same name, same address). At most kMaxDiscoveredBridges.
QList<DiscoveredBridge> discoveredBridges(const QStringList& entries);

// The chooser's line for a bridge: name, address and detail, and a mark when another device holds it.
QString chooserLine(const DiscoveredBridge& bridge);

}  // namespace kestal
