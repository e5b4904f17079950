#pragma once
// The program's web requests: one network access manager for all of them, and the request headers
// the maker's server has always seen from the program.
#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>

class QNetworkAccessManager;

namespace kestal {

// The user agents of the program download and of the firmware downloads.
inline constexpr char kUpgradeUserAgent[] = "KESTAL Upgrade Downloader";
inline constexpr char kFirmwareUserAgent[] = "KESTAL Firmware Downloader";

QNetworkAccessManager& networkAccess();

// A request with "Accept: *.*, */*", the user agent, an empty "Referer:", and no compression (so the
// bytes counted are the bytes the server sent). It follows redirects within the server (same scheme,
// host and port) only; a redirect to another fails it.
QNetworkRequest webRequest(const QUrl& url, const QByteArray& userAgent = kUpgradeUserAgent);

// Failures in which the server was never reached (as opposed to a server that answered badly).
bool isUnreachable(QNetworkReply::NetworkError error);

// The status line's text of a reply ("404 Not Found"), empty before the header arrived.
QString httpStatusText(const QNetworkReply& reply);
// The HTTP status code of a reply, 0 before the header arrived.
int httpStatus(const QNetworkReply& reply);
bool isSuccessStatus(int status);

}  // namespace kestal
