#pragma once
// What a network bridge answers besides the interface's own commands: the probe "X", its version
// ("VER"), the house number ("ST") and its own address ("ST 1").
#include <QString>
#include <memory>

namespace kestal::sim {

class SimInstallation;

// A clock-capable bridge, firmware 2.10.05.
inline constexpr char kBridgeVersionReply[] = "Kivo V2.10.05 KVNET PLT-BRIDGE";
inline constexpr char kBridgeHouseReply[] = "HO:012";
inline constexpr char kBridgeAddressReply[] = "ID: 1000 CH: 002";

// Adds the bridge's answers to the installation; `versionReply` replaces the version line. Returns the
// version line the bridge answers from then on, which the caller may change (a bridge of another type
// or firmware).
std::shared_ptr<QString> addBridgeCommands(
    SimInstallation& installation, const QString& versionReply = QString::fromLatin1(kBridgeVersionReply));

}  // namespace kestal::sim
