#pragma once
// The three player-description queries: each fetches one document over HTTP (two for a Sonos model) and
// reads one element of it. A fetch waits with the windows live, for at most the fetch deadline on the
// program's clock and at most the document size limit; a fetch that fails or passes either limit counts
// as a document that did not load. No query passes an error to its caller.
#include "player_description.h"

#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

namespace kestal {

class PlayerDescriptionClient : public QObject {
    Q_OBJECT
  public:
    explicit PlayerDescriptionClient(QObject* parent = nullptr);

    // The model description of the Sonos player at `ip`, "Unknown Type" or empty text.
    QString getDeviceType(const QString& ip);
    // The zone name of the Sonos player at `ip`, "Unknown" or empty text.
    QString getFriendlyName(const QString& ip);
    // The friendly name ("room:product") of the Linn DS device described at `url`, or "Unknown". Only a
    // plain http URL is fetched.
    QString getLinnFriendlyName(const QString& url);

    // Fetches a document (no redirects) and queries it.
    NodeQuery fetch(const QUrl& url, const ElementPath& path);

  private:
    QUrl sonosUrl(const QString& ip, const QString& path) const;

    QNetworkAccessManager* network_;
};

// The one client the finder and the console share.
PlayerDescriptionClient& playerDescriptionClient();

}  // namespace kestal
