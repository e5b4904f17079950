/*
 * Keeps one handler per device type in a map that registration fills and routing reads. The fixed
 * switch, not the map, decides whether an announcement is accepted.
 */
#include "setup_mode_router.h"

#include <map>

namespace kestal {

namespace {

// Built on first use, so a registration made during another file's static initialization still
// finds a constructed map.
std::map<int, std::function<void(int)>>& handlers() {
    static std::map<int, std::function<void(int)>> registered;
    return registered;
}

}  // namespace

bool isKnownSetupDeviceType(int deviceType) {
    switch (deviceType) {
        case 2:
        case 3:
        case 5:
        case 7:
        case 9:
        case 10:
            return true;
        default:
            return false;
    }
}

void registerSetupWindow(int deviceType, std::function<void(int)> handler) {
    if (handler)
        handlers()[deviceType] = std::move(handler);
    else
        handlers().erase(deviceType);
}

bool routeSetupAnnouncement(int deviceType, int value) {
    // This check comes before the lookup, so a handler registered for type 4, say, is never
    // called.
    if (!isKnownSetupDeviceType(deviceType))
        return false;
    const auto it = handlers().find(deviceType);
    if (it != handlers().end()) {
        // A copy: the handler may wait, and a nested run may register or remove handlers meanwhile.
        const auto handler = it->second;
        handler(value);
    }
    return true;
}

}  // namespace kestal
