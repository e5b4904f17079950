#pragma once
// Wired devices announce that they are in setup mode; the announcement goes to the setup window of the
// device's type, which registers itself here when it exists.
#include <functional>

namespace kestal {

// The device types that have a setup window: wall plates (2), link units (3), DMX gateways (5), curtain
// units (7), volt-free and mains-input modules (9), PIR sensors (10).
bool isKnownSetupDeviceType(int deviceType);

// The handler receives the third data byte of the announcement. Passing an empty handler removes it.
void registerSetupWindow(int deviceType, std::function<void(int value)> handler);

// Hands an announcement to the setup window of its type. Returns false for a type without a setup
// window; a known type whose window has not registered is accepted and goes nowhere.
bool routeSetupAnnouncement(int deviceType, int value);

}  // namespace kestal
