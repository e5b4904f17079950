/*
 * Runs one timed search over an AudioPlayerSearchSocket and turns accepted replies into list
 * lines. Each reply needs descriptions fetched from the player, and other code may run during that
 * wait. So start() and stop() raise a generation number, and timers or replies of an older search
 * find a different number and do nothing. The end comes in two steps: timeUp() closes the socket,
 * then the socket's idle signal leads to ended().
 */
#include "audio_player_search.h"

#include "audio_player_search_reply.h"
#include "audio_player_search_socket.h"
#include "audio_player_settings.h"
#include "common/clock.h"
#include "player_description_client.h"

#include <QHostAddress>
#include <QPointer>

namespace kestal {

QString sonosPlayerLine(const QString& ip, const QString& zone, const QString& model) {
    return ip + QStringLiteral(": ") + zone + QStringLiteral(" (") + model + u')';
}

QString linnPlayerLine(const QString& ip, const QString& friendlyName) {
    // Exactly one colon names both; none or several name neither.
    const QStringList pieces = friendlyName.split(u':');
    const bool named = pieces.size() == 2;
    const QString unknown = QStringLiteral("Unknown");
    return ip + QStringLiteral(": ") + (named ? pieces[0] : unknown) + QStringLiteral(" (Linn ") +
           (named ? pieces[1] : unknown) + u')';
}

AudioPlayerSearch::AudioPlayerSearch(PlayerDescriptionClient& descriptions, QObject* parent)
    : QObject(parent),
      descriptions_(descriptions),
      socket_(new AudioPlayerSearchSocket(
          [this](const QByteArray& datagram, const QHostAddress& sender) { handleReply(datagram, sender); },
          this)) {
    connect(socket_, &AudioPlayerSearchSocket::idle, this, &AudioPlayerSearch::endWhenIdle);
}

void AudioPlayerSearch::start(bool withLinn) {
    const quint64 generation = ++generation_;
    searching_ = true;
    timeUp_ = false;
    QList<QByteArray> datagrams{searchDatagram(SearchTarget::ZonePlayer)};
    if (withLinn)
        datagrams.append(searchDatagram(SearchTarget::OpenhomeProduct));
    // A port in use leaves the search without replies; it still ends in time.
    socket_->search(audio_settings::finderLocalPort(), datagrams);
    clock().callAt(clock().nowMs() + audio_settings::searchMs(), this,
                   [this, generation] { timeUp(generation); });
}

void AudioPlayerSearch::stop() {
    // Makes the pending timer and a reply still being described come to nothing.
    ++generation_;
    searching_ = false;
    socket_->abandon();
}

void AudioPlayerSearch::handleReply(const QByteArray& datagram, const QHostAddress& sender) {
    bool isIpv4 = false;
    const quint32 senderIpv4 = sender.toIPv4Address(&isIpv4);
    const std::optional<SearchReply> reply =
        isIpv4 ? acceptedSearchReply(datagram, senderIpv4) : std::nullopt;
    if (!reply)
        return;
    const quint64 generation = generation_;
    QPointer<AudioPlayerSearch> self(this);
    QString line;
    if (reply->linnDs) {
        line = linnPlayerLine(reply->address, descriptions_.getLinnFriendlyName(reply->url));
    } else {
        const QString zone = descriptions_.getFriendlyName(reply->address);
        // The first fetch may outlast this object, so check before the second one uses its
        // members.
        if (!self)
            return;
        line = sonosPlayerLine(reply->address, zone, descriptions_.getDeviceType(reply->address));
    }
    // A search started anew meanwhile has its own list.
    if (self && generation == generation_)
        emit playerFound(line, reply->linnDs);
}

void AudioPlayerSearch::timeUp(quint64 generation) {
    if (generation != generation_)
        return;
    // Must be set before close(), which can emit idle at once; endWhenIdle() would otherwise
    // ignore that signal and the search would never end.
    timeUp_ = true;
    // Replies that arrive from now on are lost; those already in are still listed.
    socket_->close();
}

void AudioPlayerSearch::endWhenIdle() {
    // Idle also comes in mid-search, whenever the replies so far are handled, so it ends the
    // search only after timeUp(). Clearing searching_ limits ended to one per search.
    if (!timeUp_ || !searching_ || socket_->isHandling())
        return;
    searching_ = false;
    emit ended();
}

}  // namespace kestal
