// The audio-player search replies, the description documents and the console's state texts.
#include "audio_player_console.h"
#include "audio_player_search.h"
#include "audio_player_search_reply.h"
#include "player_description.h"

#include <gtest/gtest.h>

namespace kestal::test {
namespace {

// The first octet is the highest byte: 0x0A is 10 and 0x07 is 7.
constexpr quint32 kSender = 0x0A000007;  // 10.0.0.7

// Takes the whole header line, name included, so that a case can vary the spelling, the space
// after the colon or the URL.
QByteArray reply(const QByteArray& location) {
    return "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age = 1800\r\n" + location + "\r\nST: x\r\n\r\n";
}

TEST(AudioPlayerSearchReply, OnlyAReplyNamingItsSenderWithAPortCounts) {
    const struct {
        QByteArray datagram;
        bool counts;
        bool linnDs;
    } cases[] = {
        {reply("LOCATION: http://10.0.0.7:1400/xml/device_description.xml"), true, false},
        {reply("location: http://10.0.0.7:1400/xml/device_description.xml"), true, false},
        {reply("Location: http://10.0.0.7:55178/Ds/device.xml"), true, true},
        {reply("LOCATION: http://10.0.0.7:55178/Ds"), true, true},
        {reply("LOCATION: http://10.0.0.7:55178/ds/device.xml"), true, false},
        {reply("LOCATION: http://10.0.0.7:55178/x/Ds/device.xml"), true, false},
        {reply("LOCATION: http://10.0.0.7:1400"), true, false},
        {reply("LOCATION: http://10.0.0.7/xml/device_description.xml"), false, false},
        {reply("LOCATION:http://10.0.0.7:1400/xml/device_description.xml"), false, false},
        {reply("LOCATION: 10.0.0.7:1400/xml/device_description.xml"), false, false},
        {reply("LOCATION: http://10.0.7:1400/x.xml"), false, false},
        {reply("LOCATION: http://10.0.0.0.7:1400/x.xml"), false, false},
        {reply("LOCATION: http://10.0.0.256:1400/x.xml"), false, false},
        {reply("LOCATION: http:// 10.0.0.7:1400/x.xml"), false, false},
        {reply("LOCATION: http://010.0.0.7:1400/x.xml"), false, false},
        {reply("LOCATION: http://10.0.0.8:1400/x.xml"), false, false},
        {reply("LOCATION: http://player.local:1400/x.xml"), false, false},
        {"HTTP/1.1 200 OK\r\nLOCATION: http://10.0.0.7:1400/x.xml", false, false},
        {reply("LOCATION: https://10.0.0.7:55178/Ds/device.xml"), false, false},
        {reply("LOCATION: http://10.0.0.7:1@10.0.0.9/Ds/device.xml"), false, false},
        {reply("SERVER: x"), false, false},
        {QByteArray(), false, false},
    };
    for (const auto& c : cases) {
        const std::optional<SearchReply> found = acceptedSearchReply(c.datagram, kSender);
        ASSERT_EQ(found.has_value(), c.counts) << c.datagram.constData();
        // linnDs is compared for accepted replies alone; in the refused rows its false is filler.
        if (found) {
            EXPECT_EQ(found->address, QStringLiteral("10.0.0.7"));
            EXPECT_EQ(found->linnDs, c.linnDs) << c.datagram.constData();
        }
    }
    // The console takes the host without a port too, but only its sender's.
    EXPECT_EQ(consoleReplyHost(reply("LOCATION: http://10.0.0.7"), kSender), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(consoleReplyHost(reply("LOCATION: http://10.0.0.7:55178/Ds/device.xml"), kSender),
              QStringLiteral("10.0.0.7"));
    // Without a port the host runs to the end of the URL, which is no address.
    EXPECT_EQ(consoleReplyHost(reply("LOCATION: http://10.0.0.7/Ds/device.xml"), kSender), std::nullopt);
    // A port does not make up for a foreign host, and a URL that ends after the slashes has no
    // host at all.
    EXPECT_EQ(consoleReplyHost(reply("LOCATION: http://10.0.0.8:1400/"), kSender), std::nullopt);
    EXPECT_EQ(consoleReplyHost(reply("LOCATION: http://"), kSender), std::nullopt);
}

TEST(AudioPlayerSearchReply, LinesNameTheRoomAndProductOnlyForOneColon) {
    // The single colon splits the name: Hall becomes the room and Klimax DS the product.
    EXPECT_EQ(linnPlayerLine(QStringLiteral("10.0.0.7"), QStringLiteral("Hall:Klimax DS")),
              QStringLiteral("10.0.0.7: Hall (Linn Klimax DS)"));
    // No colon or two colons give Unknown for both parts. A lone colon still counts as one, so
    // both parts come out empty and two spaces stand before the bracket.
    for (const char* name : {"Unknown", "Hall:Klimax:DS", ":"})
        EXPECT_EQ(linnPlayerLine(QStringLiteral("10.0.0.7"), QLatin1String(name)),
                  QLatin1String(*name == ':' ? "10.0.0.7:  (Linn )" : "10.0.0.7: Unknown (Linn Unknown)"))
            << name;
    EXPECT_EQ(sonosPlayerLine(QStringLiteral("10.0.0.7"), QString(), QString()),
              QStringLiteral("10.0.0.7:  ()"));
}

TEST(PlayerDescription, ElementsAreFoundByLocalNameAndNothingExternalIsLoaded) {
    using namespace player_description;
    const QByteArray namespaced =
        "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\"><device>"
        "<friendlyName> Hall:Akurate </friendlyName><modelDescription>Sonos PLAY:5</modelDescription>"
        "</device></root>";
    EXPECT_EQ(linnFriendlyName(queryDocument(namespaced, kFriendlyName)), QStringLiteral("Hall:Akurate"));
    EXPECT_EQ(queryDocument(namespaced, kModelDescription).text, QStringLiteral("Sonos PLAY:5"));
    // Anchored at the document element.
    const NodeQuery nested =
        queryDocument("<x><root><device><friendlyName>a:b</friendlyName></device></root></x>", kFriendlyName);
    // Well-formed, but with no root element at the top. The loaded flag tells this from a parse
    // failure, and deviceType and zoneName answer the two differently.
    EXPECT_TRUE(nested.loaded);
    EXPECT_FALSE(nested.text);
    // Not well-formed anywhere: not loaded, even after the element.
    EXPECT_FALSE(
        queryDocument("<root><device><friendlyName>a:b</friendlyName></device>", kFriendlyName).loaded);
    // An external entity is never fetched or read.
    const QByteArray external =
        "<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]>"
        "<root><device><friendlyName>&secret;:x</friendlyName></device></root>";
    const NodeQuery entity = queryDocument(external, kFriendlyName);
    // Passes whether the parser drops the reference, which leaves :x, or gives no text at all.
    // GoogleTest builds the message only on failure, when text does hold a value, so the
    // dereference is valid there.
    EXPECT_TRUE(!entity.text || entity.text->startsWith(u':')) << entity.text->toStdString();
}

// A query is not loaded, loaded without the node, or loaded with a text that may be empty.
// deviceType calls its fallback when the first query is not loaded or empty, but takes a missing
// node as final and answers Unknown Type.
TEST(PlayerDescription, QueriesGiveThePartsFailureTexts) {
    using namespace player_description;
    const NodeQuery notLoaded;
    const NodeQuery noNode{true, std::nullopt};
    const NodeQuery empty{true, QString()};
    const NodeQuery model{true, QStringLiteral("Sonos PLAY:5")};
    int fallbacks = 0;
    // Hands over the second query as a callable, so the counter shows when deviceType really asks
    // for it.
    const auto fallbackTo = [&fallbacks](const NodeQuery& second) {
        return [&fallbacks, second] {
            ++fallbacks;
            return second;
        };
    };
    EXPECT_EQ(deviceType(model, fallbackTo(notLoaded)), QStringLiteral("Sonos PLAY:5"));
    EXPECT_EQ(deviceType(noNode, fallbackTo(model)), QStringLiteral("Unknown Type"));
    EXPECT_EQ(fallbacks, 0);
    EXPECT_EQ(deviceType(empty, fallbackTo(model)), QStringLiteral("Sonos PLAY:5"));
    EXPECT_EQ(deviceType(notLoaded, fallbackTo(model)), QStringLiteral("Sonos PLAY:5"));
    // When neither query loads, the text is empty; a second one that loads without the node gives
    // Unknown Type.
    EXPECT_EQ(deviceType(notLoaded, fallbackTo(notLoaded)), QString());
    EXPECT_EQ(deviceType(notLoaded, fallbackTo(noNode)), QStringLiteral("Unknown Type"));
    EXPECT_EQ(fallbacks, 4);
    EXPECT_EQ(zoneName({true, QStringLiteral("Kitchen")}), QStringLiteral("Kitchen"));
    EXPECT_EQ(zoneName(noNode), QStringLiteral("Unknown"));
    // zoneName keeps a failed load apart as an empty text, while linnFriendlyName gives Unknown
    // for it, and also for a name without a colon.
    EXPECT_EQ(zoneName(notLoaded), QString());
    EXPECT_EQ(linnFriendlyName({true, QStringLiteral("Kitchen")}), QStringLiteral("Unknown"));
    EXPECT_EQ(linnFriendlyName(notLoaded), QStringLiteral("Unknown"));
}

TEST(PlayerConsole, SocketStatesReadAsTheConsoleNumbersThem) {
    using namespace player_console;
    // The socket is in UnconnectedState both after a plain close and after a failure, so the
    // second argument decides between Closed and Error.
    EXPECT_EQ(stateText(stateNumber(QAbstractSocket::UnconnectedState, false)), QStringLiteral("Closed"));
    EXPECT_EQ(stateText(stateNumber(QAbstractSocket::UnconnectedState, true)), QStringLiteral("Error"));
    EXPECT_EQ(stateText(stateNumber(QAbstractSocket::HostLookupState, false)),
              QStringLiteral("resolving host"));
    EXPECT_EQ(stateText(stateNumber(QAbstractSocket::ConnectingState, false)), QStringLiteral("Connecting"));
    EXPECT_EQ(stateText(stateNumber(QAbstractSocket::ListeningState, false)), QStringLiteral("Listening"));
    EXPECT_EQ(stateText(stateNumber(QAbstractSocket::ClosingState, false)),
              QStringLiteral("Peer closing the connection"));
    EXPECT_EQ(stateText(12), QStringLiteral("Unknown state: 12"));
    EXPECT_EQ(commandEntries().size(), 19);
}

}  // namespace
}  // namespace kestal::test
