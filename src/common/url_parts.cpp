/*
 * Cuts an address from left to right by narrowing one view over the caller's text: scheme, then
 * host and port, then path and query, each copied out as it is found.
 */
#include "url_parts.h"

namespace kestal {

namespace {

constexpr int kHighestPort = 65535;

// Digits only; anything else, an empty text or a value out of range is no port.
quint16 portNumber(QStringView text) {
    if (text.isEmpty())
        return 0;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c.unicode() - u'0');
        // Checked after each digit, so the value is at most 655359 here and cannot overflow
        // however long the text is.
        if (value > kHighestPort)
            return 0;
    }
    return static_cast<quint16>(value);
}

}  // namespace

UrlParts parseUrl(const QString& url) {
    UrlParts parts;
    QStringView s(url);
    if (const qsizetype scheme = s.indexOf(u"://"); scheme >= 0) {
        parts.Scheme = s.left(scheme).toString();
        s = s.sliced(scheme + 3);
    }
    const qsizetype colon = s.indexOf(u':');
    const qsizetype slash = s.indexOf(u'/');
    // Without a slash, slash is -1 and this fails, so "b:8080" stays whole; in "b/c:1" the colon
    // belongs to the path.
    if (colon >= 0 && colon < slash) {
        parts.Host = s.left(colon).toString();
        parts.Port = portNumber(s.sliced(colon + 1, slash - colon - 1));
    } else if (slash < 0) {
        parts.Host = s.toString();
        parts.Path = QStringLiteral("/");
        return parts;
    } else {
        parts.Host = s.left(slash).toString();
    }
    s = s.sliced(slash);
    if (const qsizetype query = s.indexOf(u'?'); query >= 0) {
        parts.Path = s.left(query).toString();
        parts.Query = s.sliced(query + 1).toString();
    } else {
        parts.Path = s.toString();
    }
    return parts;
}

}  // namespace kestal
