/*
 * Queues the replies of a UDP search and passes them to the handler one by one. Both readyRead and
 * close() lead into takeReplies(), whose handling_ flag keeps a second loop from starting while a
 * handler waits. Each finished loop emits idle, even if there was nothing to handle, and
 * AudioPlayerSearch relies on that to end.
 */
#include "audio_player_search_socket.h"

#include "audio_player_search_reply.h"
#include "audio_player_settings.h"

#include <QNetworkDatagram>
#include <QPointer>
#include <QUdpSocket>

namespace kestal {

namespace {

// More replies than this in one search are no longer players answering.
constexpr qsizetype kMaxWaitingReplies = 256;

}  // namespace

AudioPlayerSearchSocket::AudioPlayerSearchSocket(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), socket_(new QUdpSocket(this)) {
    connect(socket_, &QUdpSocket::readyRead, this, &AudioPlayerSearchSocket::takeReplies);
}

AudioPlayerSearchSocket::~AudioPlayerSearchSocket() = default;

bool AudioPlayerSearchSocket::isBound() const {
    return socket_->state() == QAbstractSocket::BoundState;
}

bool AudioPlayerSearchSocket::search(quint16 localPort, const QList<QByteArray>& datagrams) {
    waiting_.clear();
    socket_->close();
    if (!socket_->bind(QHostAddress::AnyIPv4, localPort))
        return false;
    const QHostAddress target(audio_settings::searchAddress());
    // Text that is no address sends nothing but still counts as success, because the port is
    // bound.
    if (target.isNull())
        return true;
    for (const QByteArray& datagram : datagrams)
        socket_->writeDatagram(datagram, target, audio_settings::searchPort());
    return true;
}

void AudioPlayerSearchSocket::close() {
    // What has arrived in time still counts.
    while (isBound() && socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram(kMaxSearchReplyBytes);
        // Datagrams beyond the limit are still read, then dropped, so the loop empties the socket.
        if (waiting_.size() < kMaxWaitingReplies)
            waiting_.append({datagram.data(), datagram.senderAddress()});
    }
    socket_->close();
    // A running loop will find the queued replies itself. Otherwise this call handles them and
    // emits idle.
    if (!handling_)
        takeReplies();
}

void AudioPlayerSearchSocket::abandon() {
    waiting_.clear();
    socket_->close();
}

void AudioPlayerSearchSocket::takeReplies() {
    // Handling a reply waits for its descriptions; replies arriving meanwhile are taken by this loop
    // afterwards.
    if (handling_)
        return;
    handling_ = true;
    QPointer<AudioPlayerSearchSocket> self(this);
    for (;;) {
        // The socket is read only once the queue is empty, since queued replies arrived earlier.
        if (waiting_.isEmpty() && isBound() && socket_->hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket_->receiveDatagram(kMaxSearchReplyBytes);
            waiting_.append({datagram.data(), datagram.senderAddress()});
        }
        if (waiting_.isEmpty())
            break;
        const auto [datagram, sender] = waiting_.takeFirst();
        handler_(datagram, sender);
        // The handler may have deleted this object; even clearing handling_ would then touch freed
        // memory.
        if (!self)
            return;
    }
    // Cleared before the signal, because endWhenIdle() asks isHandling().
    handling_ = false;
    emit idle();
}

}  // namespace kestal
