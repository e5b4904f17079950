// The audio-player console: its requests as a player on loopback receives them, the connection wait,
// the openhome search, the test listener and the socket state labels.
#include "audio_player_console_window.h"
#include "audio_player_finder_window.h"
#include "audio_player_fixture.h"
#include "common/settings.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "support/clipped_text.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace kestal::test {
namespace {

const QByteArray kEnvelope =
    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>";
const QByteArray kEnvelopeEnd = "</s:Body></s:Envelope>";

// A player on loopback that keeps what arrives on its one connection.
class CapturingPlayer {
  public:
    // Port 0 lets the system pick a free port, so the two players of one fixture cannot collide.
    // The server owns the accepted sockets. One request can arrive in several reads, so received
    // is appended to and only send() empties it; the loop keeps the newest socket in connection.
    CapturingPlayer() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                connection = socket;
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { received += socket->readAll(); });
            }
        });
    }
    quint16 port() const { return server.serverPort(); }
    QTcpServer server;
    // Null until somebody has connected, and null again once the socket is deleted, which lets the
    // tests ask whether a connection was made at all.
    QPointer<QTcpSocket> connection;
    QByteArray received;
};

// Builds the whole expected request, with soapAction passed bare and quoted here. CONTENT-LENGTH
// counts the bytes of body alone, and HOST carries the port the player really listens on, so the
// expectation has to be built per player.
QByteArray request(const QByteArray& path, quint16 port, const QByteArray& soapAction,
                   const QByteArray& body) {
    return "POST " + path + " HTTP/1.1\r\nHOST:127.0.0.1:" + QByteArray::number(port) +
           "\r\nCONTENT-LENGTH: " + QByteArray::number(body.size()) +
           "\r\nCONTENT-TYPE: text/xml\r\nSOAPACTION: \"" + soapAction + "\"\r\n\r\n" + body;
}

class AudioPlayerConsoleTest : public AudioPlayerFixture {
  protected:
    // The members sonos and linn are constructed before this body runs, so both servers already
    // have real ports to store. console stays null when the window did not register, which the
    // first test checks before using it.
    AudioPlayerConsoleTest() {
        setSetting(QStringLiteral("AudioPlayers/SonosPort"), sonos.port());
        setSetting(QStringLiteral("AudioPlayers/LinnPort"), linn.port());
        WindowRegistry::open(QStringLiteral("frmSonos"));
        console = WindowRegistry::loaded<AudioPlayerConsoleWindow>();
    }

    // Chooses the command, kind and "Action" box, sends, and returns what the player received.
    QByteArray send(const QString& entry, const QString& kind, bool action, CapturingPlayer& player,
                    qsizetype expected) {
        auto* commands = control<QComboBox>(console, "cboCommand");
        commands->setCurrentIndex(commands->findText(entry));
        control<QComboBox>(console, "cmboType")->setCurrentText(kind);
        control<QCheckBox>(console, "chkAction")->setChecked(action);
        // Emptied before the click, since the buffer still holds the previous request and the wait
        // below goes by its size.
        player.received.clear();
        click(console, QStringLiteral("cmdSend"));
        // Waits for the expected size, not for the end of the connection, because the connection
        // stays open after a request. The events processed afterwards pick up surplus bytes, so a
        // request that is too long fails the comparison just like one that is too short, which
        // comes back as it stands after 2 s.
        waitFor([&] { return player.received.size() >= expected; }, 2000);
        processPendingEvents();
        return player.received;
    }
    // Runs the timer handler by hand before reading, so a label shows the present state of its
    // socket and a test need not wait for a tick. Polling with label() inside waitFor refreshes it
    // on each try.
    QString label(const char* name) {
        console->timer1Timer();
        return control<QLabel>(console, name)->text();
    }

    CapturingPlayer sonos;
    CapturingPlayer linn;
    AudioPlayerConsoleWindow* console = nullptr;
};

TEST_F(AudioPlayerConsoleTest, RequestsReachThePlayerByteForByte) {
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->windowTitle(), QStringLiteral("Sonos"));
    EXPECT_EQ(control<QComboBox>(console, "cboCommand")->count(), 19);
    EXPECT_EQ(control<QLineEdit>(console, "txtIP")->text(), QStringLiteral("127.0.0.1"));
    const QByteArray avTransport = "urn:schemas-upnp-org:service:AVTransport:1";
    const QByteArray rendering = "urn:schemas-upnp-org:service:RenderingControl:1";
    const QByteArray metadata =
        "&lt;DIDL-Lite xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\" "
        "xmlns:r=\"urn:schemas-rinconnetworks-com:metadata-1-0/\" "
        "xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\"&gt;"
        "&lt;item id=\"-1\" parentID=\"-1\" restricted=\"true\"&gt;"
        "&lt;dc:title&gt;&lt;/dc:title&gt;&lt;upnp:class&gt;object.item.audioItem.audioBroadcast&lt;/"
        "upnp:class&gt;"
        "&lt;desc id=\"cdudn\" nameSpace=\"urn:schemas-rinconnetworks-com:metadata-1-0/\"&gt;SA_RINCON65031_"
        "&lt;/desc&gt;&lt;/item&gt;&lt;/DIDL-Lite&gt;";
    // toLinn names the server that must receive the request. It follows the kind and not the path:
    // DS Radio with kind Sonos uses an openhome path yet goes to the Sonos port. action matters in
    // the Set Mute rows, where true gives DesiredMute 1 and false gives 0.
    const struct {
        const char* entry;
        const char* kind;
        bool action;
        bool toLinn;
        QByteArray path;
        QByteArray soapAction;
        QByteArray body;
    } cases[] = {
        {"Play", "Sonos", false, false, "/MediaRenderer/AVTransport/Control", avTransport + "#Play",
         kEnvelope + "<u:Play xmlns:u=\"" + avTransport +
             "\"><InstanceID>0</InstanceID><Speed>1</Speed></u:Play>" + kEnvelopeEnd},
        {"Play", "Linn", false, true, "/Ds/Playlist/Control", "urn:av-openhome-org:service:Playlist:1#Play",
         kEnvelope + "<u:Play xmlns:u=\"urn:av-openhome-org:service:Playlist:1\"/>" + kEnvelopeEnd},
        {"Set Mute", "Sonos", true, false, "/MediaRenderer/RenderingControl/Control", rendering + "#SetMute",
         kEnvelope + "<u:SetMute xmlns:u=\"" + rendering +
             "\"><InstanceID>0</InstanceID><Channel>Master</Channel><DesiredMute>1</DesiredMute></"
             "u:SetMute>" +
             kEnvelopeEnd},
        {"Set Mute", "Sonos", false, false, "/MediaRenderer/RenderingControl/Control", rendering + "#SetMute",
         kEnvelope + "<u:SetMute xmlns:u=\"" + rendering +
             "\"><InstanceID>0</InstanceID><Channel>Master</Channel><DesiredMute>0</DesiredMute></"
             "u:SetMute>" +
             kEnvelopeEnd},
        {"Get Fav Radio", "Sonos", false, false, "/MediaServer/ContentDirectory/Control",
         "urn:schemas-upnp-org:service:ContentDirectory:1#Browse",
         kEnvelope +
             "<u:Browse "
             "xmlns:u=\"urn:schemas-upnp-org:service:ContentDirectory:1\"><ObjectID>R:0/0</ObjectID>"
             "<BrowseFlag>BrowseDirectChildren</BrowseFlag><Filter /><StartingIndex>0</StartingIndex>"
             "<RequestedCount>0</RequestedCount><SortCriteria /></u:Browse>" +
             kEnvelopeEnd},
        {"DS Radio", "Sonos", false, false, "/Ds/Radio/Control", "urn:av-openhome-org:service:Radio:1#Play",
         kEnvelope + "<u:Play xmlns:u=\"urn:av-openhome-org:service:Radio:1\"/>" + kEnvelopeEnd},
        {"SetTransport", "Sonos", false, false, "/MediaRenderer/AVTransport/Control",
         avTransport + "#SetAVTransportURI",
         kEnvelope + "<u:SetAVTransportURI xmlns:u=\"" + avTransport +
             "\"><InstanceID>0</InstanceID>"
             "<CurrentURI>x-sonosapi-stream:s50459?sid=254&amp;flags=32</CurrentURI><CurrentURIMetaData>" +
             metadata + "</CurrentURIMetaData></u:SetAVTransportURI>" + kEnvelopeEnd},
        // Linn devices take the UPnP form of a command without an openhome one, on their own port.
        {"Get Volume", "Linn", false, true, "/MediaRenderer/RenderingControl/Control",
         rendering + "#GetVolume",
         kEnvelope + "<u:GetVolume xmlns:u=\"" + rendering +
             "\"><InstanceID>0</InstanceID><Channel>Master</Channel></u:GetVolume>" + kEnvelopeEnd},
    };
    for (const auto& c : cases) {
        CapturingPlayer& player = c.toLinn ? linn : sonos;
        const QByteArray expected = request(c.path, player.port(), c.soapAction, c.body);
        EXPECT_EQ(send(QLatin1String(c.entry), QLatin1String(c.kind), c.action, player, expected.size()),
                  expected)
            << c.entry << " " << c.kind;
        EXPECT_EQ(label("Label2"), QStringLiteral("Connected"));
    }
    EXPECT_TRUE(env.messages.shown().isEmpty());

    // "seek" and "Normal" send nothing: everything sent before has arrived, so nothing is on its way.
    onlyDeadlinesRemain();
    for (const char* entry : {"seek", "Normal"})
        EXPECT_EQ(send(QLatin1String(entry), QStringLiteral("Sonos"), false, sonos, 1), QByteArray())
            << entry;
    repliesExpected();

    // The answer shows raw; the player closing its side closes the connection.
    send(QStringLiteral("Get Mute"), QStringLiteral("Sonos"), false, sonos, 1);
    ASSERT_TRUE(sonos.connection);
    sonos.connection->write("HTTP/1.1 500 Internal Server Error\r\n\r\n<s:Fault/>");
    // Qt sends what is still queued before it closes, so the answer written above arrives whole.
    sonos.connection->disconnectFromHost();
    auto* response = control<QPlainTextEdit>(console, "txtResponse");
    waitFor([&] { return response->toPlainText().endsWith(QStringLiteral("<s:Fault/>")); }, 2000);
    // The box turns each CR LF into one line break, so the blank line after the status line reads
    // as two line feeds. The error status does not keep the body from being shown.
    EXPECT_EQ(response->toPlainText(), QStringLiteral("HTTP/1.1 500 Internal Server Error\n\n<s:Fault/>"));
    waitFor([&] { return label("Label2") == QStringLiteral("Closed"); }, 2000);
    EXPECT_EQ(label("Label2"), QStringLiteral("Closed"));

    EXPECT_TRUE(clippedTexts(console).isEmpty()) << clippedTexts(console).join(u'\n').toStdString();
    console->show();
    console->grab().save(QStringLiteral("/tmp/frmSonos.png"));
}

TEST_F(AudioPlayerConsoleTest, NoConnectionOrNoAddressSendsNothing) {
    // Nobody listens on the Linn port now.
    const quint16 closedPort = linn.port();
    linn.server.close();
    control<QComboBox>(console, "cmboType")->setCurrentText(QStringLiteral("Linn"));
    click(console, QStringLiteral("cmdSend"));
    EXPECT_EQ(env.messages.texts(), QStringList{QStringLiteral("Failed to connect")});
    // closedPort was read before the close because serverPort() gives 0 afterwards; this confirms
    // that the window was pointed at a real port number.
    EXPECT_NE(closedPort, 0);

    // Text that is no address never reaches the host line.
    env.messages.clear();
    control<QComboBox>(console, "cmboType")->setCurrentText(QStringLiteral("Sonos"));
    // Put into the request unchanged, this text would end the HOST line early and add a header of
    // its own.
    control<QLineEdit>(console, "txtIP")->setText(QStringLiteral("127.0.0.1\r\nX-Injected: 1"));
    click(console, QStringLiteral("cmdSend"));
    EXPECT_EQ(env.messages.texts(), QStringList{QStringLiteral("Failed to connect")});
    processPendingEvents();
    // The Sonos server is still listening, so a null connection means that none was attempted.
    // Pending events ran first, so an accepted one would have been noticed.
    EXPECT_FALSE(sonos.connection);
    EXPECT_EQ(control<QPlainTextEdit>(console, "txtResponse")->toPlainText(), QString());
}

TEST_F(AudioPlayerConsoleTest, DiscoverListsOpenhomeDevicesThatNameThemselves) {
    // The zone names come from the web server.
    setSetting(QStringLiteral("AudioPlayers/SonosPort"), server.port());
    serveSonos(QStringLiteral("Study"), QStringLiteral("Sonos PLAY:1"));
    // The second round repeats the same answers; were the first round's lines kept, the list would
    // hold two lines and the box four replies.
    for (int round = 0; round < 2; ++round) {
        click(console, QStringLiteral("cmdDiscover"));
        const QNetworkDatagram search = nextSearch();
        EXPECT_EQ(search.senderPort(), consolePort);
        EXPECT_TRUE(search.data().contains("ST: urn:av-openhome-org:service:Product:1\r\n\r\n"));
        const QByteArray own = locationReply(QStringLiteral("http://127.0.0.1:55178/Ds/device.xml"));
        // Sent from the same address as the first reply but naming another host. It appears in the
        // reply box yet gets no line in the list, hence two braces and one line below.
        const QByteArray other = locationReply(QStringLiteral("http://127.0.0.9:55178/Ds/device.xml"));
        answer(own, consolePort);
        answer(other, consolePort);
        auto* found = control<QListWidget>(console, "lstSonos");
        auto* replies = control<QPlainTextEdit>(console, "txtDiscover");
        ASSERT_TRUE(waitFor([&] { return replies->toPlainText().count(u'{') == 2; }, 2000));
        processPendingEvents();
        // Each Discover starts both anew.
        ASSERT_EQ(found->count(), 1);
        EXPECT_EQ(found->item(0)->text(), QStringLiteral("127.0.0.1:Study"));
        EXPECT_EQ(replies->toPlainText(),
                  QStringLiteral("{127.0.0.1}") + QString::fromLatin1(own).remove(u'\r') +
                      QStringLiteral("{127.0.0.1}") + QString::fromLatin1(other).remove(u'\r'));
    }
    control<QLineEdit>(console, "txtIP")->clear();
    auto* found = control<QListWidget>(console, "lstSonos");
    QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, found->visualItemRect(found->item(0)).center());
    EXPECT_EQ(control<QLineEdit>(console, "txtIP")->text(), QStringLiteral("127.0.0.1"));
}

TEST_F(AudioPlayerConsoleTest, TheListenerServesOneConnectionPerStart) {
    // Binding to port 0 and closing again finds a free port number for the console's listener. It
    // must be read before close(), and the listener picks it up from the setting at its start, as
    // the window is already open by then.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    setSetting(QStringLiteral("AudioPlayers/ListenerPort"), port);
    EXPECT_EQ(label("Label3"), QStringLiteral("Closed"));
    click(console, QStringLiteral("cmdStartServer"));
    EXPECT_EQ(label("Label3"), QStringLiteral("Listening"));
    // Each round leaves the listener started for the next, so the second round shows that the same
    // port can be taken again after a connection has ended.
    for (int round = 0; round < 2; ++round) {
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(waitFor([&] { return label("Label3") == QStringLiteral("Connected"); }, 2000));
        // Started again while connected: nothing happens.
        click(console, QStringLiteral("cmdStartServer"));
        EXPECT_EQ(label("Label3"), QStringLiteral("Connected"));
        peer.write("NOTIFY /event HTTP/1.1\r\n\r\nhello");
        auto* shown = control<QPlainTextEdit>(console, "txtServer");
        EXPECT_TRUE(waitFor([&] { return shown->toPlainText().endsWith(QStringLiteral("hello")); }, 2000));
        peer.disconnectFromHost();
        // The label goes to Closed and not back to Listening: a finished connection does not
        // resume the wait, so a new start is needed.
        EXPECT_TRUE(waitFor([&] { return label("Label3") == QStringLiteral("Closed"); }, 2000));
        click(console, QStringLiteral("cmdClear"));
        EXPECT_EQ(shown->toPlainText(), QString());
        click(console, QStringLiteral("cmdStartServer"));
    }
}

// The player's answer to a command and a connection to the test listener each show at most a megabyte.
TEST_F(AudioPlayerConsoleTest, APeerThatSendsTooMuchIsCutOff) {
    constexpr qsizetype kShownAtMost = 1024 * 1024;
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 listenerPort = probe.serverPort();
    probe.close();
    setSetting(QStringLiteral("AudioPlayers/ListenerPort"), listenerPort);
    QTcpSocket toListener;
    // Each function makes one connection and returns the end the test writes from: for txtResponse
    // the player's accepted socket, for txtServer a client of the console's listener. They run in
    // the loop, so the second connection starts only when the first is over.
    const std::pair<const char*, std::function<QTcpSocket*()>> peers[] = {
        {"txtResponse",
         [&]() -> QTcpSocket* {
             send(QStringLiteral("Get Mute"), QStringLiteral("Sonos"), false, sonos, 1);
             return sonos.connection;
         }},
        {"txtServer",
         [&]() -> QTcpSocket* {
             click(console, QStringLiteral("cmdStartServer"));
             toListener.connectToHost(QHostAddress::LocalHost, listenerPort);
             waitFor([&] { return label("Label3") == QStringLiteral("Connected"); }, 2000);
             return &toListener;
         }},
    };
    for (const auto& [box, connect] : peers) {
        SCOPED_TRACE(box);
        QTcpSocket* peer = connect();
        ASSERT_NE(peer, nullptr);
        // Short lines: the box lays them out quickly.
        const QByteArray piece = QByteArray(63, 'x').append('\n').repeated(1024);
        // A piece is 64 bytes times 1024, or 65536. The loop runs for sent from 0 to 1048576
        // inclusive, which makes 17 pieces and 1114112 bytes, one piece over the limit. write()
        // only queues them; they go out while waitFor runs events.
        for (qsizetype sent = 0; sent <= kShownAtMost; sent += piece.size())
            peer->write(piece);
        // The test does not close peer itself, so reaching this state means the console has ended
        // the connection.
        EXPECT_TRUE(waitFor([&] { return peer->state() == QAbstractSocket::UnconnectedState; }, 10000));
        // The data is ASCII and a line feed counts as one character, so characters can be held
        // against a limit in bytes.
        const qsizetype shown = control<QPlainTextEdit>(console, box)->toPlainText().size();
        EXPECT_GT(shown, 0);
        EXPECT_LE(shown, kShownAtMost);
    }
}

TEST_F(AudioPlayerConsoleTest, FinderReopensTheFinderWhosePicksWriteNothing) {
    click(console, QStringLiteral("cmdFinder"));
    auto* finder = WindowRegistry::loaded<AudioPlayerFinderWindow>();
    ASSERT_NE(finder, nullptr);
    EXPECT_EQ(finder->originator(), QStringLiteral("None"));
    EXPECT_TRUE(finder->isVisible());
    nextSearch();
    click(console, QStringLiteral("cmdFinder"));
    // Runs the deferred deletions, so a finder that the second click replaced is gone before the
    // lookup; the pointer taken above must not be used from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(WindowRegistry::loaded<AudioPlayerFinderWindow>(), nullptr);
    EXPECT_FALSE(nextSearch().data().isEmpty()) << "a new finder searches";
    click(console, QStringLiteral("cmdMapping"));
    EXPECT_NE(WindowRegistry::byName(QStringLiteral("frmBridgeMap")), nullptr);
}

}  // namespace
}  // namespace kestal::test
