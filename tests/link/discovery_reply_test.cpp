/*
 * Checks how a bridge's discovery reply becomes a list entry and how such entries become the lines
 * of a chooser. An entry is one string, the sender's address on its first line and the reply below
 * it. withHostName() may add a name at its end, and discoveredBridges() later takes the entry
 * apart again by lines.
 */
#include "link/discovery_reply.h"

#include <gtest/gtest.h>

using namespace kestal;

TEST(DiscoveryReplyTest, EntryIsSenderThenReplyWithBlankRunsReduced) {
    EXPECT_EQ(discoveryEntry(QStringLiteral("10.0.0.9"), "  Bridge     One  \r\nNOV-BRIDGE\r\n"),
              QStringLiteral("10.0.0.9\n Bridge One \r\nNOV-BRIDGE\r\n"));
    // One character per byte, whatever the bytes are.
    EXPECT_EQ(discoveryEntry(QStringLiteral("10.0.0.9"), QByteArrayView("Caf\xe9\0<b>", 8)),
              QStringLiteral("10.0.0.9\nCaf\u00e9") + QChar(0) + QStringLiteral("<b>"));
    const QByteArray huge(10 * kMaxDiscoveryReplyBytes, 'A');
    EXPECT_EQ(discoveryEntry(QStringLiteral("1.2.3.4"), huge).size(), 8 + kMaxDiscoveryReplyBytes);
}

TEST(DiscoveryReplyTest, HostNameSuffixAndTheTextItIsLookedUpBy) {
    const QString entry = QStringLiteral("10.0.0.9\nB1\r\nX\r\nBUSY@10.0.0.7");
    EXPECT_EQ(textAfterAt(entry), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(textAfterAt(QStringLiteral("10.0.0.9\nB1\r\nX")), std::nullopt);
    EXPECT_EQ(withHostName(entry, QStringLiteral("desk")), entry + QStringLiteral(" (desk)"));
    EXPECT_EQ(withHostName(entry, QString()), entry);
}

TEST(DiscoveryReplyTest, OnlyDottedDecimalIpv4AddressesAreAddresses) {
    struct Case {
        const char* text;
        std::optional<quint32> address;
    };
    const Case cases[] = {
        {"10.0.0.7", 0x0A000007},
        {"  192.168.1.255 \r\n", 0xC0A801FF},
        {"0.0.0.0", 0},
        {"10.0.0.256", std::nullopt},
        {"10.0.0", std::nullopt},
        {"10.0.0.7.1", std::nullopt},
        {"10.0.0.07", std::nullopt},
        {"10.0.0.7 (desk)", std::nullopt},
        {"10.0.0.7\r\nmore", std::nullopt},
        {"0x7f.0.0.1", std::nullopt},
        {"1234.0.0.1", std::nullopt},
        {"desk.local", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dottedIpv4(QString::fromLatin1(c.text)), c.address) << c.text;
}

TEST(DiscoveryReplyTest, BridgesFromTheListInOrderWithoutRepeatsOrOneLineReplies) {
    const QStringList entries = {
        QStringLiteral("10.0.0.1\n  Hall \r\nNOV-BRIDGE\r\n"),
        QStringLiteral("10.0.0.1\nHall\r\nNOV-BRIDGE again\r\n"),  // the same bridge answering twice
        QStringLiteral("10.0.0.2\nLonely"),                        // no second line
        QString(),
        QStringLiteral("10.0.0.3\nHall\r\nPLT-BRIDGE"),  // same name, other address
        QStringLiteral("10.0.0.4\nB4\nbusy@10.0.0.8\n"),
        QStringLiteral("10.0.0.5\nB5\nd\nBUSY@10.0.0.8\r\nBUSY@10.0.0.9 (desk)"),
        QStringLiteral("10.0.0.6\nB6\nd\n3\n4\n5\nBUSY@10.0.0.8"),  // a sixth line is not looked at
    };
    const QList<DiscoveredBridge> bridges = discoveredBridges(entries);
    ASSERT_EQ(bridges.size(), 5);
    EXPECT_EQ(bridges[0].name, QStringLiteral("Hall"));
    EXPECT_EQ(bridges[0].address, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(bridges[0].detail, QStringLiteral("NOV-BRIDGE"));
    EXPECT_FALSE(bridges[0].inUse);
    EXPECT_EQ(bridges[1].address, QStringLiteral("10.0.0.3"));
    EXPECT_FALSE(bridges[2].inUse);
    EXPECT_TRUE(bridges[3].inUse);
    // Two BUSY@ lines are present and the later one counts, with the host name kept.
    EXPECT_EQ(bridges[3].usedBy, QStringLiteral("10.0.0.9 (desk)"));
    EXPECT_FALSE(bridges[4].inUse);
    EXPECT_EQ(chooserLine(bridges[0]), QStringLiteral("Hall  10.0.0.1  NOV-BRIDGE"));
    EXPECT_EQ(chooserLine(bridges[3]), QStringLiteral("B5  10.0.0.5  d ***IN USE BY : 10.0.0.9 (desk) ***"));
}

TEST(DiscoveryReplyTest, AtMostTenBridges) {
    QStringList entries;
    // arg() fills both %1 places, so all fifteen entries differ and only the limit can shorten the
    // list.
    for (int i = 1; i <= 15; ++i)
        entries.append(QStringLiteral("10.0.0.%1\nB%1\nd").arg(i));
    const QList<DiscoveredBridge> bridges = discoveredBridges(entries);
    ASSERT_EQ(bridges.size(), kMaxDiscoveredBridges);
    EXPECT_EQ(bridges.last().name, QStringLiteral("B10"));
}
