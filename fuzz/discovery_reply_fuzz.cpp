// Feeds arbitrary discovery replies to the parsing of the discovery list and the choice of bridges.
// The input is cut at 0xFF bytes into several replies from different senders.
#include "link/discovery_reply.h"

#include <cstdint>
#include <cstdlib>

using namespace kestal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString senders[] = {QStringLiteral("10.0.0.0"), QStringLiteral("10.0.0.1"),
                                      QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.3")};
    static const QString hostName = QStringLiteral("host");
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList entries;
    qsizetype from = 0;
    int sender = 0;
    // A listing keeps at most kMaxDiscoveryEntries replies, so no more ever reach the parsing.
    while (from <= input.size() && entries.size() < kMaxDiscoveryEntries) {
        qsizetype end = input.indexOf('\xff', from);
        if (end < 0)
            end = input.size();
        const QString& address = senders[++sender % 4];
        QString entry = discoveryEntry(address, input.sliced(from, end - from));
        if (entry.size() > address.size() + 1 + kMaxDiscoveryReplyBytes ||
            entry.contains(QStringLiteral("  ")))
            std::abort();
        if (const auto text = textAfterAt(entry)) {
            if (const auto ipv4 = dottedIpv4(*text)) {
                // What counts as an address reads back as the same address.
                const QString dotted = QStringLiteral("%1.%2.%3.%4")
                                           .arg(*ipv4 >> 24)
                                           .arg(*ipv4 >> 16 & 255)
                                           .arg(*ipv4 >> 8 & 255)
                                           .arg(*ipv4 & 255);
                if (dotted != text->trimmed())
                    std::abort();
                entry = withHostName(entry, hostName);
            }
        }
        entries.append(entry);
        from = end + 1;
    }
    const QList<DiscoveredBridge> bridges = discoveredBridges(entries);
    if (bridges.size() > kMaxDiscoveredBridges)
        std::abort();
    for (const DiscoveredBridge& bridge : bridges) {
        if (bridge.name.contains(u'\r') || bridge.name.contains(u'\n') || bridge.usedBy.contains(u'\r'))
            std::abort();
        if (!chooserLine(bridge).startsWith(bridge.name))
            std::abort();
    }
    return 0;
}
