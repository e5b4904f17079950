// Feeds arbitrary reply lines to the readers of what a device says about itself: its version answer,
// the house number, a bridge's address and the interface's name.
#include "common/windows1252.h"
#include "version_reply.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

using namespace kestal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString line =
        fromWindows1252(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const VersionReply reply = parseVersionReply(line);
    if (reply.device == IdentifiedDevice::Bridge && reply.bridgeType.isEmpty())
        std::abort();
    if (reply.device != IdentifiedDevice::Bridge && (reply.clockCapable || !reply.bridgeType.isEmpty()))
        std::abort();
    const int house = houseOfStatusReply(line);
    if (house < std::numeric_limits<qint16>::min() || house > std::numeric_limits<qint16>::max())
        std::abort();
    const BridgeAddress address = bridgeAddressOf(line, reply.bridgeType);
    if (address.room < std::numeric_limits<qint16>::min() ||
        address.room > std::numeric_limits<qint16>::max())
        std::abort();
    if (interfaceNameOf(line).contains(u' '))
        std::abort();
    return 0;
}
