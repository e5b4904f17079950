#pragma once
// The UDP socket of an audio-player search: bound to a fixed local port, it sends the search datagrams
// and hands the replies to a handler one at a time, in order of arrival. A handler may wait (it fetches
// descriptions); replies that arrive meanwhile wait their turn.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <functional>

class QUdpSocket;

namespace kestal {

class AudioPlayerSearchSocket : public QObject {
    Q_OBJECT
  public:
    using Handler = std::function<void(const QByteArray& datagram, const QHostAddress& sender)>;
    AudioPlayerSearchSocket(Handler handler, QObject* parent);
    ~AudioPlayerSearchSocket() override;

    // Closes, binds the local port and sends the datagrams to the search address and port. False when
    // the port cannot be bound: then nothing is sent and no reply arrives.
    bool search(quint16 localPort, const QList<QByteArray>& datagrams);
    // Stops receiving. Replies received before are still handled.
    void close();
    // Stops receiving and drops the replies not yet handled.
    void abandon();
    bool isHandling() const { return handling_; }
    bool isBound() const;

  signals:
    // Every reply received so far has been handled.
    void idle();

  private:
    void takeReplies();

    Handler handler_;
    QUdpSocket* socket_;
    QList<QPair<QByteArray, QHostAddress>> waiting_;
    bool handling_ = false;
};

}  // namespace kestal
