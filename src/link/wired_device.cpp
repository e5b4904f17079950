/*
 * Builds the interface's address lines for a device, low room byte first.
 */
#include "wired_device.h"

namespace kestal {

namespace {

constexpr int kRoomsPerByte = 256;

}  // namespace

InterfaceTarget WiredDevice::interfaceTarget() const {
    // Room 300 gives "ro:44,1".
    return InterfaceTarget({QStringLiteral("ro:%1,%2").arg(room % kRoomsPerByte).arg(room / kRoomsPerByte),
                            QStringLiteral("ch:%1").arg(device)});
}

}  // namespace kestal
