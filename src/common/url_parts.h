#pragma once
// Splits an address typed by the user, such as a bridge's web address, into its parts. Plain text
// cutting: nothing is validated, decoded or normalised apart from the port number.
#include <QString>
#include <QtGlobal>

namespace kestal {

struct UrlParts {
    QString Scheme;    // the text before "://", empty when there is none
    QString Host;      // the text up to the port's colon or the first "/"
    quint16 Port = 0;  // 1 to 65535, or 0 when the address names none (or names no valid one)
    QString Path;      // from the first "/" after the host up to "?"; "/" when there is no "/"
    QString Query;     // the text after the first "?" of the path
};

// "a://b:8080/c/d?e=1" gives a, b, 8080, "/c/d", "e=1". A colon counts as the port's only when a "/"
// follows it ("b:8080" alone is all host); a port text that is not 1 to 5 digits of 1 to 65535 gives 0.
UrlParts parseUrl(const QString& url);

}  // namespace kestal
