// Feeds arbitrary bytes to what discovery makes of a device's answers: the address of a search reply,
// the type of an are-you-there answer and the row of a new device with the name bytes it read.
#include "bus_discovery.h"
#include "wired_device_access.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

using namespace kestal;

namespace {

constexpr int kReplyBytes = 9;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int count = static_cast<int>(qMin<size_t>(size, kReplyBytes));
    const std::optional<FoundAddress> address = decodeSearchReply(data, count);
    if (address &&
        (address->uid < 0 || address->uid > kMaxWiredUidValue || address->room < 0 ||
         address->room > kMaxWiredRoom || address->device < 0 || address->device > kMaxWiredDevice))
        std::abort();
    const int type = answeredDeviceType(data, count);
    if (type != kUnnamedDeviceType && (type < 0 || type > 255))
        std::abort();
    const DiscoveredType* discovered = findDiscoveredType(type);
    if (!address || !discovered)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + count, static_cast<qsizetype>(size) - count);
    const WiredDeviceProfile& profile = *findWiredDeviceProfile(type);
    DeviceReadings readings{mapHexText(rest), printableName(rest.left(kNameBytes)), std::nullopt};
    if (rest.size() >= 2)
        readings.inputEnable = uint8_t(rest[0]) << 8 | uint8_t(rest[1]);
    const auto row = discoveredRow(profile, *discovered, *address, readings);
    const QStringList columns = profile.columns();
    for (const auto& [column, value] : row) {
        if (!columns.contains(column))
            std::abort();
        if (column == profile.nameField && value.size() != kDiscoveredNameLength)
            std::abort();
    }
    // The stored keys read back as the address.
    if (!rowHoldsAddress(row[0].second, row[1].second, row[2].second, *address))
        std::abort();
    return 0;
}
