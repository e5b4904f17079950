/*
 * Fetches description documents from players over plain HTTP and hands them to the
 * player_description functions for their answers. The getters build or check a URL and call fetch,
 * which waits for the reply up to a deadline and reduces each kind of failure to a query that did
 * not load. Callers therefore get a string in every case and no error detail.
 */
#include "player_description_client.h"

#include "audio_player_settings.h"
#include "common/clock.h"
#include "common/wait.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace kestal {

PlayerDescriptionClient::PlayerDescriptionClient(QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)) {
    // Players are on the local network: never through a proxy.
    network_->setProxy(QNetworkProxy::NoProxy);
}

QUrl PlayerDescriptionClient::sonosUrl(const QString& ip, const QString& path) const {
    return QUrl(QStringLiteral("http://%1:%2%3").arg(ip.trimmed()).arg(audio_settings::sonosPort()).arg(path),
                QUrl::StrictMode);
}

QString PlayerDescriptionClient::getDeviceType(const QString& ip) {
    using namespace player_description;
    return deviceType(
        fetch(sonosUrl(ip, QStringLiteral("/xml/device_description.xml")), kModelDescription),
        [&] { return fetch(sonosUrl(ip, QStringLiteral("/xml/zone_player.xml")), kModelDescription); });
}

QString PlayerDescriptionClient::getFriendlyName(const QString& ip) {
    using namespace player_description;
    return zoneName(fetch(sonosUrl(ip, QStringLiteral("/status/zp")), kZoneName));
}

QString PlayerDescriptionClient::getLinnFriendlyName(const QString& url) {
    using namespace player_description;
    const QUrl location(url, QUrl::StrictMode);
    // An address that is not http or carries a user name or password is answered without any
    // request.
    if (location.scheme() != u"http" || !location.userInfo().isEmpty())
        return kUnknown;
    return linnFriendlyName(fetch(location, kFriendlyName));
}

NodeQuery PlayerDescriptionClient::fetch(const QUrl& url, const ElementPath& path) {
    if (!url.isValid() || url.scheme() != u"http" || url.host().isEmpty())
        return {};
    QNetworkRequest request(url);
    // Redirects are not followed: a 3xx reply keeps its status and fails the 200 to 299 test
    // below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    const qint64 maxBytes = audio_settings::maxDocumentBytes();
    QPointer<QNetworkReply> reply = network_->get(request);
    bool tooLarge = false;
    const QMetaObject::Connection limit =
        connect(reply, &QNetworkReply::downloadProgress, this,
                [&tooLarge, maxBytes, reply](qint64 received, qint64 total) {
                    // The announced total can stop a large download early, but it is -1 when the
                    // size is unknown, so the bytes received are checked as well.
                    if (received > maxBytes || total > maxBytes) {
                        tooLarge = true;
                        reply->abort();
                    }
                });
    // The reply is held in a QPointer because it may be deleted during the wait, which also ends
    // it.
    const bool finished = waitUntil([&reply] { return !reply || reply->isFinished(); },
                                    clock().nowMs() + audio_settings::fetchMs());
    // The lambda refers to the local tooLarge, while the reply outlives this function until its
    // deferred deletion, so the connection must be cut first.
    disconnect(limit);
    if (!reply)
        return {};
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok =
        finished && !tooLarge && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    // One byte over the limit is requested so that the size test below can tell a document of
    // exactly maxBytes, which is accepted, from a longer one.
    const QByteArray document = ok ? reply->read(maxBytes + 1) : QByteArray();
    if (!finished)
        reply->abort();
    reply->deleteLater();
    if (!ok || document.size() > maxBytes)
        return {};
    return queryDocument(document, path);
}

PlayerDescriptionClient& playerDescriptionClient() {
    // Created on the first call and never deleted, so it is not torn down among the static objects
    // at program exit.
    static PlayerDescriptionClient* client = new PlayerDescriptionClient();
    return *client;
}

}  // namespace kestal
