/*
 * Builds the bytes of a web-site upload and judges the bridge's answer, without touching a socket.
 * The caller makes a boundary, passes it with the file bytes and URL parts to the request builder,
 * sends the result, and later hands the collected answer to the status-line functions. Nothing is
 * kept between calls.
 */
#include "bridge_web_site_request.h"

#include "common/number_text.h"
#include "common/windows1252.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace kestal {

namespace {

constexpr char kCrLf[] = "\r\n";
constexpr double kHighestAddressPart = 255;

bool isBoundaryCharacter(int c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

QString webSiteUploadUrl(const QString& bridgeAddress) {
    return QStringLiteral("http://") + bridgeAddress.toLower() + QStringLiteral("/mpfsupload");
}

// Draws codes 0 to 126 and discards those that are not a digit or letter, so each of the 62
// characters is equally likely; folding the range with a remainder would favour some. The loop
// therefore runs more often than `length` times.
QByteArray makeBoundary(int length) {
    QByteArray boundary;
    boundary.reserve(length);
    QRandomGenerator* random = QRandomGenerator::system();
    while (boundary.size() < length) {
        const int c = static_cast<int>(random->bounded(127));
        if (isBoundaryCharacter(c))
            boundary.append(static_cast<char>(c));
    }
    return boundary;
}

QByteArray buildMultipartRequest(QByteArrayView fileBytes, const UrlParts& url, const QString& fieldName,
                                 const QString& fileName, const QString& mimeType, QByteArrayView boundary) {
    QByteArray body;
    body.reserve(fileBytes.size() + 256);
    body.append("--").append(boundary).append(kCrLf);
    body.append("Content-Disposition: form-data; name=\"")
        .append(toWindows1252(fieldName))
        .append("\"; filename=\"")
        .append(toWindows1252(fileName))
        .append('"')
        .append(kCrLf);
    body.append("Content-Type: ").append(toWindows1252(mimeType)).append(kCrLf);
    body.append(kCrLf);
    body.append(fileBytes);
    // The line break before the closing boundary belongs to the delimiter, not to the file, so the
    // receiver gets the file at its exact length.
    body.append(kCrLf).append("--").append(boundary).append("--");

    // The body comes first because the header must state its size.
    QByteArray request;
    request.reserve(body.size() + 256);
    request.append("POST ")
        .append(toWindows1252(url.Path))
        .append('?')
        .append(toWindows1252(url.Query))
        .append(" HTTP/1.0")
        .append(kCrLf);
    request.append("Host: ").append(toWindows1252(url.Host)).append(kCrLf);
    request.append("Content-Type: multipart/form-data, boundary=").append(boundary).append(kCrLf);
    request.append("Content-Length: ").append(QByteArray::number(body.size())).append(kCrLf);
    request.append(kCrLf);
    request.append(body);
    return request;
}

bool isBridgeHostAddress(const QString& address) {
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        const double value = numericValue(part);
        if (value < 0 || value > kHighestAddressPart)
            return false;
    }
    return true;
}

QString webSiteProgressText(qint64 bytesRead, qint64 bytesTotal) {
    return spacedNumber(bytesRead) + QStringLiteral(" of ") + spacedNumber(bytesTotal) +
           QStringLiteral(" bytes.");
}

QByteArray answerStatusLine(QByteArrayView answer) {
    qsizetype end = answer.indexOf('\n');
    // An answer without a line feed is taken whole, so one cut off early can still be judged.
    if (end < 0)
        end = answer.size();
    QByteArrayView line = answer.first(end);
    if (line.endsWith('\r'))
        line.chop(1);
    return line.toByteArray();
}

bool isAcceptingStatusLine(QByteArrayView statusLine) {
    // Three digits must be followed by white space or the end: "HTTP/1.0 302 Found" and "HTTP/1.1
    // 200" match, "HTTP/1.1 2000" and "HTTP/1.1 404 Not Found" do not.
    static const QRegularExpression status(QStringLiteral("^HTTP/\\d+\\.\\d+ +([23]\\d\\d)(\\s|$)"));
    return status.match(QString::fromLatin1(statusLine)).hasMatch();
}

}  // namespace kestal
