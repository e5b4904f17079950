/*
 * Holds the single hook table, built on first use; unset bridgeSettings yields default settings.
 */
#include "link_hooks.h"

namespace kestal {

LinkHooks& linkHooks() {
    static LinkHooks hooks;
    return hooks;
}

BridgeSettings configuredBridgeSettings() {
    return linkHooks().bridgeSettings ? linkHooks().bridgeSettings() : BridgeSettings();
}

}  // namespace kestal
