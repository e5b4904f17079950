/*
 * Reads the web server settings and tidies them, falling back to the built-in address and size
 * limit.
 */
#include "web_settings.h"

#include "common/settings.h"

namespace kestal {

QString webServerUrl() {
    QString url = setting(QString::fromLatin1(kWebServerUrlKey), QString::fromLatin1(kDefaultWebServerUrl))
                      .toString()
                      .trimmed();
    // webAddress appends the path as it is, slash included, so a slash left here would be doubled.
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

QUrl webAddress(const QString& path) {
    return QUrl(webServerUrl() + path);
}

QString webPublicKeyHex() {
    return setting(QString::fromLatin1(kWebPublicKeyKey), QString()).toString().trimmed();
}

qint64 webMaxProgramBytes() {
    bool ok = false;
    const qint64 value =
        setting(QString::fromLatin1(kWebMaxProgramBytesKey), kDefaultMaxProgramBytes).toLongLong(&ok);
    return ok && value > 0 ? value : kDefaultMaxProgramBytes;
}

}  // namespace kestal
