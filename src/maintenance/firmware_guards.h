#pragma once
// The guard numbers the devices expect before they restart, enter their boot loader or take firmware
// from a broadcast. They are settings beside the block write guard ("Devices/..."), each defaulting to
// the value the devices ship with.
#include <QtGlobal>
#include <array>

namespace kestal {

// "RESET <guard>": the bridge restarts into its upgrade.
inline constexpr int kDefaultResetGuard = 73;
// "RE <guard>": a unit jumps into its serial boot loader.
inline constexpr int kDefaultBootLoaderGuard = 37;
// The four bytes that end the wired upgrade-all broadcast.
using UpgradeAllGuard = std::array<quint8, 4>;
inline constexpr UpgradeAllGuard kDefaultUpgradeAllGuard = {0xA5, 0x5A, 0xC3, 0x3C};

// "Devices/ResetGuard" and "Devices/BootLoaderGuard": a number 0 to 255, else the default.
int resetGuard();
int bootLoaderGuard();
// "Devices/UpgradeAllGuard": four bytes as hexadecimal digits, blanks allowed ("A5 5A C3 3C"), else the
// default.
UpgradeAllGuard upgradeAllGuard();

}  // namespace kestal
