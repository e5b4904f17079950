// Feeds arbitrary typed addresses to the address splitter and checks that its parts are pieces of the
// address in order.
#include "common/url_parts.h"

#include <cstdint>
#include <cstdlib>

using namespace kestal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString url = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const UrlParts parts = parseUrl(url);
    if (!parts.Path.startsWith(u'/') || parts.Host.contains(u'/') || parts.Path.contains(u'?'))
        std::abort();
    QStringView rest(url);
    if (!parts.Scheme.isEmpty() || url.contains(QLatin1String("://"))) {
        if (!rest.startsWith(parts.Scheme + QLatin1String("://")))
            std::abort();
        rest = rest.sliced(parts.Scheme.size() + 3);
    }
    if (!rest.startsWith(parts.Host))
        std::abort();
    if (parts.Port != 0 && !rest.contains(QString::number(parts.Port)))
        std::abort();
    // Without a "/" the whole rest is the host; otherwise the rest ends with the path and query.
    if (!rest.contains(u'/')) {
        if (rest != parts.Host || parts.Path != QLatin1String("/") || !parts.Query.isEmpty())
            std::abort();
    } else {
        const QString tail =
            parts.Path +
            (rest.sliced(rest.indexOf(u'/')).contains(u'?') ? QLatin1Char('?') + parts.Query : QString());
        if (!rest.endsWith(tail))
            std::abort();
    }
    return 0;
}
