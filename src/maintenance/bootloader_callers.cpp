/*
 * Prepares the firmware window for the different ways of entering it. An entry point states its
 * wishes as an UpgradeOffer; offer() gets the window from the registry and applies them, and
 * showWindow brings it to the front. The entry point then sets the file path, runs the check or
 * stores the wired target in bootloader_state.h. A control left at nullopt keeps what an earlier
 * caller set, so the outcome can depend on the calls before.
 */
#include "bootloader_callers.h"

#include "bootloader_state.h"
#include "bootloader_window.h"
#include "common/window_registry.h"

#include <optional>

namespace kestal {

namespace {

// The upgrade controls a caller shows (true), hides (false) or leaves as they are (nullopt).
struct UpgradeOffer {
    std::optional<bool> upgradeAll;
    std::optional<bool> serialUpgrade;
    std::optional<bool> bridgeUpgrade;
    std::optional<bool> wiredUpgrade;
};

BootloaderWindow* offer(const UpgradeOffer& offer) {
    BootloaderWindow* window = WindowRegistry::instance<BootloaderWindow>();
    const std::pair<const std::optional<bool>&, BootloaderControl> controls[] = {
        {offer.upgradeAll, BootloaderControl::UpgradeAll},
        {offer.serialUpgrade, BootloaderControl::SerialUpgrade},
        {offer.bridgeUpgrade, BootloaderControl::BridgeUpgrade},
        {offer.wiredUpgrade, BootloaderControl::WiredUpgrade},
    };
    for (const auto& [shown, control] : controls) {
        // Tests whether a wish was stated, not its value: a stated false must still reach the
        // window to hide the control.
        if (shown)
            window->setControlShown(control, *shown);
    }
    return window;
}

BootloaderWindow* showWindow(BootloaderWindow* window) {
    window->show();
    window->raise();
    return window;
}

// The serial boot-loader and bridge upgrades: only their own button offered.
constexpr UpgradeOffer kSerialOffer{false, true, false, false};
constexpr UpgradeOffer kBridgeOffer{false, false, true, false};

void showAndCheck(const UpgradeOffer& upgrade, const QString& file) {
    BootloaderWindow* window = showWindow(offer(upgrade));
    // The path goes in first because checkFile reads it from the window's file box. The check
    // comes last because it lets events run, and the window can be closed in them.
    window->setFilePath(file);
    window->checkFile();
}

}  // namespace

WiredFirmwareTarget wiredFirmwareTarget(WiredFirmwareDevice device) {
    switch (device) {
        case WiredFirmwareDevice::WallPlate:
            return {2, 0};
        case WiredFirmwareDevice::LinkUnit:
            return {3, 32};
        case WiredFirmwareDevice::DmxGateway:
            return {5, 0};
        case WiredFirmwareDevice::CurtainUnit:
            return {7, 2};
        case WiredFirmwareDevice::VoltFreeModule:
            return {9, 10};
        case WiredFirmwareDevice::PirSensor:
            return {10, 1};
    }
    // Reached only by a value outside the enumerators.
    return {0, 0};
}

void showFirmwareForSerialUpgrade(const QString& downloadedFile) {
    showAndCheck(kSerialOffer, downloadedFile);
}

void showFirmwareForBridgeDownload() {
    showWindow(offer(kBridgeOffer))->setFilePath(QString());
}

void showFirmwareForBridgeUpgrade(const QString& downloadedFile) {
    showAndCheck(kBridgeOffer, downloadedFile);
}

void showFirmwareForWiredUpgrade(WiredFirmwareDevice device) {
    showFirmwareForWiredUpgrade(wiredFirmwareTarget(device));
}

void showFirmwareForWiredUpgrade(WiredFirmwareTarget target) {
    showWindow(offer({true, false, false, true}));
    // Kept outside the window, so the target survives a close and holds until the next wired
    // caller replaces it. showFirmwareUpgradeAll does not touch it.
    bootloader::upgradeDeviceType = target.deviceType;
    bootloader::upgradeVariant = target.variant;
}

void showFirmwareUpgradeAll() {
    showWindow(offer({true, std::nullopt, std::nullopt, std::nullopt}));
}

void showFirmwareWindow() {
    showWindow(offer({}));
}

void offerFirmwareScrambling() {
    // The empty offer loads the window but changes none of the upgrade controls.
    BootloaderWindow* window = offer({});
    for (const BootloaderControl control :
         {BootloaderControl::Encrypt, BootloaderControl::BootBlock1K, BootloaderControl::BootBlock2K})
        window->setControlShown(control, true);
}

void showFirmwareForScrambling(const QString& hexFile, bool bootBlock1K, bool bootBlock2K) {
    BootloaderWindow* window = showWindow(offer(kBridgeOffer));
    // A box is ticked here but not cleared: a false argument leaves an earlier tick standing.
    if (bootBlock1K)
        window->setBootBlockTicked(BootloaderControl::BootBlock1K, true);
    if (bootBlock2K)
        window->setBootBlockTicked(BootloaderControl::BootBlock2K, true);
    offerFirmwareScrambling();
    window->setFilePath(hexFile);
}

}  // namespace kestal
