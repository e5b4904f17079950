/*
 * Turns discovery replies into bridge records and the lines the chooser shows. discoveryEntry()
 * puts the sender's address and a line feed before the reply, and discoveredBridges() relies on
 * that order when it splits an entry: address first, then name, then detail. The other functions
 * read or extend single texts and share no state.
 */
#include "discovery_reply.h"

#include "common/number_text.h"

#include "common/windows1252.h"

namespace kestal {

namespace {

constexpr int kMaxReplyParts = 6;  // the sender's address and five reply lines; the last keeps the rest
const QString kBusyMark = QStringLiteral("BUSY@");

// Shortens each run of blanks to one, so "a   b" becomes "a b"; tabs and line ends stay, since
// entries are split at line feeds later.
QString collapseBlankRuns(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c == u' ' && result.endsWith(u' '))
            continue;
        result += c;
    }
    return result;
}

QString cleaned(QString text) {
    // Line ends go first, so that a blank standing before one is trimmed as well: "Main \r"
    // becomes "Main".
    text.remove(u'\r');
    text.remove(u'\n');
    // Only blanks are trimmed: the reply's other characters are the bridge's own.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u' ')
        ++start;
    while (end > start && text[end - 1] == u' ')
        --end;
    return text.mid(start, end - start);
}

QStringList replyParts(const QString& entry) {
    QStringList parts;
    for (const QStringView part : splitFields(entry, u'\n', kMaxReplyParts))
        parts.append(part.toString());
    return parts;
}

bool isBlankOrLineEnd(QChar c) {
    return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t';
}

}  // namespace

QString discoveryEntry(const QString& senderAddress, QByteArrayView reply) {
    // Cut before decoding, so an oversized datagram costs no more than the limit.
    const QByteArrayView bounded = reply.first(std::min(reply.size(), kMaxDiscoveryReplyBytes));
    return collapseBlankRuns(senderAddress + u'\n' + fromWindows1252(bounded));
}

// Splits at the first '@' and keeps later ones: "a@b@c" gives "b@c". A text ending in its only '@'
// gives an empty string, which differs from no '@' at all.
std::optional<QString> textAfterAt(const QString& entry) {
    const qsizetype at = entry.indexOf(u'@');
    if (at < 0)
        return std::nullopt;
    return entry.mid(at + 1);
}

QString withHostName(const QString& entry, const QString& hostName) {
    if (hostName.isEmpty())
        return entry;
    return entry + QStringLiteral(" (") + hostName + u')';
}

std::optional<quint32> dottedIpv4(QStringView text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlankOrLineEnd(text[start]))
        ++start;
    while (end > start && isBlankOrLineEnd(text[end - 1]))
        --end;
    const QStringView address = text.mid(start, end - start);
    quint32 value = 0;
    int parts = 0;
    qsizetype at = 0;
    while (parts < 4) {
        qsizetype digits = 0;
        int number = 0;
        // isDigit() also accepts digits of other scripts, hence the test for ASCII. Reading stops
        // after a fourth digit, which is enough to refuse the part below and keeps `number` from
        // overflowing.
        while (at + digits < address.size() && address[at + digits].isDigit() &&
               address[at + digits].unicode() < 128 && digits < 4) {
            number = number * 10 + (address[at + digits].unicode() - u'0');
            ++digits;
        }
        // A leading zero is refused because some readers take such a part as octal; "0" alone
        // passes, "010" does not.
        if (digits == 0 || digits > 3 || number > 255 || (digits > 1 && address[at] == u'0'))
            return std::nullopt;
        value = value << 8 | static_cast<quint32>(number);
        at += digits;
        ++parts;
        if (parts < 4) {
            if (at >= address.size() || address[at] != u'.')
                return std::nullopt;
            ++at;
        }
    }
    // Anything left after the fourth part, as in "1.2.3.4.5", makes the whole text invalid.
    if (at != address.size())
        return std::nullopt;
    return value;
}

QList<DiscoveredBridge> discoveredBridges(const QStringList& entries) {
    QList<DiscoveredBridge> bridges;
    for (const QString& entry : entries) {
        if (bridges.size() >= kMaxDiscoveredBridges)
            break;
        if (entry.isEmpty())
            continue;
        const QStringList parts = replyParts(entry);
        // Address, name and detail must all be there, as parts[2] is read below.
        if (parts.size() < 3)
            continue;
        DiscoveredBridge bridge;
        bridge.name = cleaned(parts[1]);
        bridge.address = parts[0];
        // The same bridge may be listed more than once. Name and address together decide, so two
        // bridges sharing a name both stay, and of true repeats the first is kept with its busy
        // state.
        const bool known =
            std::any_of(bridges.cbegin(), bridges.cend(), [&bridge](const DiscoveredBridge& b) {
                return b.name == bridge.name && b.address == bridge.address;
            });
        if (known)
            continue;
        for (const QString& part : parts) {
            // The mark may stand in whichever part begins with it; the text after it names the
            // user. If several parts carry it, the last one counts.
            if (part.startsWith(kBusyMark)) {
                bridge.inUse = true;
                bridge.usedBy = part.mid(kBusyMark.size());
                bridge.usedBy.remove(u'\r');
            }
        }
        bridge.detail = cleaned(parts[2]);
        bridges.append(bridge);
    }
    return bridges;
}

QString chooserLine(const DiscoveredBridge& bridge) {
    QString line = bridge.name + QStringLiteral("  ") + bridge.address + QStringLiteral("  ") + bridge.detail;
    if (bridge.inUse)
        line += QStringLiteral(" ***IN USE BY : ") + bridge.usedBy + QStringLiteral(" ***");
    return line;
}

}  // namespace kestal
