#pragma once
// The finder's search: the datagrams go out, every reply that names a player becomes one list line
// ("<ip>: <zone> (<model>)" or "<ip>: <room> (Linn <product>)") with the kind its reply named, and the
// search ends after its time.
#include <QObject>
#include <QString>

class QHostAddress;

namespace kestal {

class AudioPlayerSearchSocket;
class PlayerDescriptionClient;

// The list lines of one player.
QString sonosPlayerLine(const QString& ip, const QString& zone, const QString& model);
// `friendlyName` "room:product" names both; any other name gives "Unknown" for both.
QString linnPlayerLine(const QString& ip, const QString& friendlyName);

class AudioPlayerSearch : public QObject {
    Q_OBJECT
  public:
    AudioPlayerSearch(PlayerDescriptionClient& descriptions, QObject* parent);

    // Starts a search anew: Sonos players, and Linn DS devices as well when `withLinn`.
    void start(bool withLinn);
    bool isSearching() const { return searching_; }
    // Ends the search without a result; replies not yet handled are dropped.
    void stop();

  signals:
    void playerFound(const QString& line, bool linnDs);
    // The search time is over and every reply received in it has been handled.
    void ended();

  private:
    void handleReply(const QByteArray& datagram, const QHostAddress& sender);
    void timeUp(quint64 generation);
    void endWhenIdle();

    PlayerDescriptionClient& descriptions_;
    AudioPlayerSearchSocket* socket_;
    quint64 generation_ = 0;
    bool searching_ = false;
    bool timeUp_ = false;
};

}  // namespace kestal
