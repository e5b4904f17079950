/*
 * Runs bridge discovery over loopback UDP against a scripted responder and checks the entries it
 * builds. Each test loads the replies, calls findBridge(), which returns once listening is over,
 * and then reads entries(). An entry is the sender's address, a line feed and the reply text, with
 * a host name added when the reply ends in an address. Names come from the fixture's fake
 * resolver, whose lookup list shows what was asked.
 */
#include "bridge_fixture.h"
#include "common/wait.h"
#include "link/discovery_reply.h"

using namespace kestal;

class BridgeDiscoveryTest : public test::BridgeFixture {};

TEST_F(BridgeDiscoveryTest, SendsExactlyDxAndListsEveryReplyAsItCame) {
    // The first reply comes twice and both are kept, so duplicates are not merged. Its five spaces
    // before the line break come out as one.
    responder.setReplies({"Bridge-1     \r\nNOV-BRIDGE\r\n", "Bridge-1     \r\nNOV-BRIDGE\r\n", "Other"});
    const qint64 start = env.clock.nowMs();
    bridgeDiscovery().findBridge();
    EXPECT_GE(env.clock.nowMs() - start, kDiscoveryListenMs);
    EXPECT_EQ(responder.received(), QList<QByteArray>{"DX"});
    const QString entry = QStringLiteral("127.0.0.1\nBridge-1 \r\nNOV-BRIDGE\r\n");
    EXPECT_EQ(bridgeDiscovery().entries(), (QStringList{entry, entry, QStringLiteral("127.0.0.1\nOther")}));
    EXPECT_TRUE(resolver.lookups.isEmpty());
}

TEST_F(BridgeDiscoveryTest, AnAddressAfterTheAtSignGetsItsHostName) {
    resolver.names.insert(QStringLiteral("127.0.0.1"), QStringLiteral("desk"));
    // B2's closing line break does not spoil its address and stays in front of the added name. B4
    // has further text after the address, so nothing is looked up for it.
    responder.setReplies({"B1\r\nKV\r\nBUSY@127.0.0.1", "B2\r\nKV\r\nBUSY@10.1.1.1\r\n",
                          "B3\r\nKV\r\nBUSY@desk.local", "B4\r\nKV\r\nBUSY@127.0.0.1\r\nmore"});
    bridgeDiscovery().findBridge();
    EXPECT_EQ(bridgeDiscovery().entries(),
              (QStringList{QStringLiteral("127.0.0.1\nB1\r\nKV\r\nBUSY@127.0.0.1 (desk)"),
                           // An address without a name gets the address itself.
                           QStringLiteral("127.0.0.1\nB2\r\nKV\r\nBUSY@10.1.1.1\r\n (10.1.1.1)"),
                           QStringLiteral("127.0.0.1\nB3\r\nKV\r\nBUSY@desk.local"),
                           QStringLiteral("127.0.0.1\nB4\r\nKV\r\nBUSY@127.0.0.1\r\nmore")}));
    // Only valid addresses are looked up, and each once.
    EXPECT_EQ(resolver.lookups, (QStringList{"127.0.0.1", "10.1.1.1"}));
}

TEST_F(BridgeDiscoveryTest, RepliesArrivingDuringALookupKeepTheirOrder) {
    // The delay holds B1 back while B2, which needs no lookup, could be finished first.
    resolver.delayMs = 300;
    responder.setReplies({"B1\r\nKV\r\nBUSY@127.0.0.1", "B2\r\nKV\r\n"});
    bridgeDiscovery().findBridge();
    ASSERT_EQ(bridgeDiscovery().entries().size(), 2);
    EXPECT_TRUE(bridgeDiscovery().entries()[0].contains(QStringLiteral("B1")));
    EXPECT_TRUE(bridgeDiscovery().entries()[1].contains(QStringLiteral("B2")));
}

TEST_F(BridgeDiscoveryTest, RepliesAreBoundedInSizeAndCount) {
    QList<QByteArray> replies(kMaxDiscoveryEntries + 5, QByteArray("B\r\nKV\r\n"));
    replies[0] = QByteArray(4 * kMaxDiscoveryReplyBytes, 'A');
    responder.setReplies(replies);
    bridgeDiscovery().findBridge();
    ASSERT_EQ(bridgeDiscovery().entries().size(), kMaxDiscoveryEntries);
    // The limit covers the reply alone; the address line comes on top of it.
    EXPECT_EQ(bridgeDiscovery().entries()[0].size(),
              QStringLiteral("127.0.0.1\n").size() + kMaxDiscoveryReplyBytes);
}

TEST_F(BridgeDiscoveryTest, ReverseLookupOnlyOfAddressesAndWithinItsDeadline) {
    resolver.names.insert(QStringLiteral("10.0.0.7"), QStringLiteral("desk"));
    EXPECT_EQ(reverseDnsLookup(QStringLiteral("  10.0.0.7 ")), QStringLiteral("desk"));
    EXPECT_EQ(reverseDnsLookup(QStringLiteral("10.0.0.8")), QStringLiteral("10.0.0.8"));
    EXPECT_EQ(reverseDnsLookup(QStringLiteral("desk.local")), QString());
    EXPECT_EQ(reverseDnsLookup(QStringLiteral("10.0.0.7 x")), QString());
    EXPECT_EQ(resolver.lookups.size(), 2);
    // A resolver that never answers yields an empty string, whereas an address without a name
    // yields the address.
    resolver.silent = true;
    const qint64 start = env.clock.nowMs();
    EXPECT_EQ(reverseDnsLookup(QStringLiteral("10.0.0.7")), QString());
    EXPECT_GE(env.clock.nowMs() - start, kReverseLookupTimeoutMs);
}

TEST_F(BridgeDiscoveryTest, SystemResolverNamesTheLoopbackAddress) {
    // Only a non-empty result is checked, because the name depends on the machine.
    setHostNameResolver(nullptr);
    EXPECT_FALSE(reverseDnsLookup(QStringLiteral("127.0.0.1")).isEmpty());
}
