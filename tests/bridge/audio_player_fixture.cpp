/*
 * Puts a loopback network around the audio-player finder and console: real UDP sockets plus the
 * fixture's web server. The constructor writes the addresses and ports into the settings, which
 * lead the program to them. A test then takes a search with nextSearch, sends a reply in with
 * answer, and has the web server hold the documents which that reply points to. Searches queue in
 * the responder until they are read, so noMoreSearches tells something only after the expected
 * ones have been taken.
 */
#include "audio_player_fixture.h"

#include "common/settings.h"
#include "common/wait.h"

namespace kestal::test {

namespace {

quint16 freeUdpPort() {
    QUdpSocket probe;
    // Port 0 lets the system pick an unused port. The probe closes on return, which leaves that
    // port for the program to bind.
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

}  // namespace

AudioPlayerFixture::AudioPlayerFixture() {
    // Has to be bound before the search port setting below, which takes its port number from this
    // socket.
    responder.bind(QHostAddress::LocalHost, 0);
    finderPort = freeUdpPort();
    consolePort = freeUdpPort();
    setSetting(QStringLiteral("AudioPlayers/SearchAddress"), QStringLiteral("127.0.0.1"));
    setSetting(QStringLiteral("AudioPlayers/SearchPort"), responder.localPort());
    setSetting(QStringLiteral("AudioPlayers/FinderPort"), finderPort);
    setSetting(QStringLiteral("AudioPlayers/ConsolePort"), consolePort);
    setSetting(QStringLiteral("AudioPlayers/SonosPort"), server.port());
}

AudioPlayerFixture::~AudioPlayerFixture() = default;

QNetworkDatagram AudioPlayerFixture::nextSearch() {
    // Gives up after 2000 ms, so a search that is not sent ends in a null datagram and not in a
    // hang.
    if (!waitFor([this] { return responder.hasPendingDatagrams(); }, 2000))
        return QNetworkDatagram();
    return responder.receiveDatagram();
}

bool AudioPlayerFixture::noMoreSearches() {
    processPendingEvents();
    return !responder.hasPendingDatagrams();
}

void AudioPlayerFixture::answer(const QByteArray& datagram, quint16 toPort, const QHostAddress& from) {
    QUdpSocket sender;
    // The receiver sees the bound address as the source, so a test can answer as another player,
    // for example from 127.0.0.2.
    sender.bind(from, 0);
    sender.writeDatagram(datagram, QHostAddress::LocalHost, toPort);
}

QByteArray AudioPlayerFixture::locationReply(const QString& url, const QByteArray& header) {
    return "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age = 1800\r\nEXT:\r\n" + header + ": " + url.toLatin1() +
           "\r\nSERVER: Linux UPnP/1.0\r\n\r\n";
}

QString AudioPlayerFixture::serverUrl(const QString& path) const {
    return server.baseUrl() + path;
}

void AudioPlayerFixture::serveSonos(const QString& zone, const QString& model) {
    server.serve(QStringLiteral("/status/zp"),
                 QStringLiteral("<?xml version=\"1.0\"?><ZPSupportInfo><ZPInfo><ZoneName>%1</ZoneName>"
                                "<ZoneIcon>x-rincon-roomicon:living</ZoneIcon></ZPInfo></ZPSupportInfo>")
                     .arg(zone)
                     .toUtf8());
    server.serve(QStringLiteral("/xml/device_description.xml"),
                 QStringLiteral("<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
                                "<device><modelDescription>%1</modelDescription></device></root>")
                     .arg(model)
                     .toUtf8());
}

void AudioPlayerFixture::serveLinn(const QString& path, const QString& friendlyName) {
    server.serve(path,
                 QStringLiteral("<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
                                "<specVersion><major>1</major></specVersion><device>"
                                "<friendlyName>%1</friendlyName></device></root>")
                     .arg(friendlyName)
                     .toUtf8());
}

}  // namespace kestal::test
