#pragma once
// The network around the audio-player finder and console: a UDP responder at the search address and
// port (loopback), the players' documents on the fixture's loopback web server (the Sonos port setting
// points at it), and free local ports for the finder and the console.
#include "bridge_window_fixture.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace kestal::test {

class AudioPlayerFixture : public BridgeWindowFixture {
  protected:
    AudioPlayerFixture();
    ~AudioPlayerFixture() override;

    // The next search datagram the responder received; a null datagram when none came.
    QNetworkDatagram nextSearch();
    // No further search datagram arrives while the program's pending work runs.
    bool noMoreSearches();
    // Answers from `from` (any loopback address) to a local port of the program.
    static void answer(const QByteArray& datagram, quint16 toPort,
                       const QHostAddress& from = QHostAddress::LocalHost);
    // A search reply whose LOCATION header names `url`.
    static QByteArray locationReply(const QString& url, const QByteArray& header = "LOCATION");
    // The web server's address with a path, as a LOCATION URL names it.
    QString serverUrl(const QString& path) const;
    // The documents of a Sonos player at the web server.
    void serveSonos(const QString& zone, const QString& model);
    void serveLinn(const QString& path, const QString& friendlyName);

    QUdpSocket responder;
    quint16 finderPort = 0;
    quint16 consolePort = 0;
};

}  // namespace kestal::test
