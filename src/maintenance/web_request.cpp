/*
 * Prepares the program's web requests and reads their replies, but sends nothing itself. Requests
 * built by webRequest carry fixed headers and a redirect policy and are meant for the one shared
 * access manager. The remaining functions turn a reply's error or status attributes into a yes or
 * no, a number or a text.
 */
#include "web_request.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

namespace kestal {

QNetworkAccessManager& networkAccess() {
    // The application object owns the manager. The guarded pointer turns null when the manager is
    // destroyed, so a later call makes a new one instead of returning a dangling reference.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

QNetworkRequest webRequest(const QUrl& url, const QByteArray& userAgent) {
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "*.*, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    // Present and empty, as the server has always seen it (a null value would drop the header).
    request.setRawHeader("Referer", QByteArray(""));
    request.setRawHeader("Accept-Encoding", "identity");
    // Only the configured server is trusted to say what is new: a redirect elsewhere fails the request.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

// Whatever is not listed gives false, including NoError and a cancelled request.
bool isUnreachable(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TimeoutError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError:
            return true;
        default:
            return false;
    }
}

int httpStatus(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QString httpStatusText(const QNetworkReply& reply) {
    const int status = httpStatus(reply);
    if (status == 0)
        return QString();
    const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // HTTP/2 replies carry no reason phrase, so the number then stands alone, as in "404".
    return reason.isEmpty() ? QString::number(status) : QStringLiteral("%1 %2").arg(status).arg(reason);
}

bool isSuccessStatus(int status) {
    return status >= 200 && status < 300;
}

}  // namespace kestal
