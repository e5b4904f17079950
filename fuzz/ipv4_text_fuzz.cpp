// Feeds arbitrary text to the reading of a dotted IPv4 address box: an address it takes is four parts
// of at most three digits, each 0 to 255, and written back as dotted decimal it reads as the same
// octets; anything else is no address at all.
#include "common/number_text.h"

#include <cstdint>
#include <cstdlib>

using namespace kestal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<std::array<uint8_t, 4>> octets = ipv4Octets(text);
    if (!octets)
        return 0;
    if (text.count(u'.') != 3)
        std::abort();
    const QString written =
        QStringLiteral("%1.%2.%3.%4").arg((*octets)[0]).arg((*octets)[1]).arg((*octets)[2]).arg((*octets)[3]);
    if (ipv4Octets(written) != octets)
        std::abort();
    return 0;
}
