#pragma once
// The bridge's web server takes its page image as one HTTP/1.0 POST of multipart/form-data. The server
// is a small device that parses the request byte for byte, so the request keeps its exact layout: a
// "?" after the path even without a query, a comma before "boundary=", and no port on "Host:".
#include "common/url_parts.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kestal {

// The field names and type the window starts with, and the name the bridge is always told.
inline const QString kWebSiteFieldName = QStringLiteral("file");
inline const QString kWebSiteMimeType = QStringLiteral("application/octet-stream");
inline const QString kWebSiteUploadFileName = QStringLiteral("Image.bin");
inline constexpr int kWebSiteBoundaryLength = 32;
// The port of a URL that names none.
inline constexpr quint16 kWebSiteDefaultPort = 80;

// "http://" + the bridge address in lower case + "/mpfsupload".
QString webSiteUploadUrl(const QString& bridgeAddress);

// A fresh boundary of `length` digits and ASCII letters.
QByteArray makeBoundary(int length);

// The whole request: the header of four lines and the body of one part holding the file's bytes
// unchanged. Content-Length counts the body from the first boundary line to the final "--".
QByteArray buildMultipartRequest(QByteArrayView fileBytes, const UrlParts& url, const QString& fieldName,
                                 const QString& fileName, const QString& mimeType, QByteArrayView boundary);

// Whether the address of the connected bridge takes the URL's host's place: four parts split at ".",
// the number each begins with (0 when none) from 0 to 255.
bool isBridgeHostAddress(const QString& address);

// "read of total bytes.", each number with its sign place (" 1024 of  53248 bytes.").
QString webSiteProgressText(qint64 bytesRead, qint64 bytesTotal);

// The first line of an answer, without its line end.
QByteArray answerStatusLine(QByteArrayView answer);
// Whether a status line says the request was taken: 2xx or 3xx.
bool isAcceptingStatusLine(QByteArrayView statusLine);

}  // namespace kestal
