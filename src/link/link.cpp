/*
 * Keeps one static slot per LinkKind in enum order, so activeLink() scans by precedence: with Ftdi
 * and ComPort both connected, it returns the Ftdi link.
 */
#include "link.h"

#include <array>

namespace kestal {

namespace {

std::array<Link*, 4>& links() {
    static std::array<Link*, 4> installed = {};
    return installed;
}

}  // namespace

void installLink(LinkKind kind, Link* link) {
    links()[static_cast<size_t>(kind)] = link;
}

Link* installedLink(LinkKind kind) {
    return links()[static_cast<size_t>(kind)];
}

Link* activeLink() {
    for (Link* link : links()) {
        if (link && link->isConnected())
            return link;
    }
    return nullptr;
}

}  // namespace kestal
