#pragma once
// How the windows and modes that use the firmware window prepare it. Each call loads the window when
// needed, sets the controls of its caller's path and leaves the others as the last caller left them.
// Other subsystems use these calls, never the window's controls.
#include <QString>

namespace kestal {

enum class WiredFirmwareDevice { WallPlate, LinkUnit, DmxGateway, CurtainUnit, VoltFreeModule, PirSensor };

// The wired device type and variant an upgrade of that device addresses.
struct WiredFirmwareTarget {
    int deviceType;
    int variant;
};
WiredFirmwareTarget wiredFirmwareTarget(WiredFirmwareDevice device);

// The time clock and the hand-held remote after their firmware downloads: the serial boot-loader
// upgrade ("Upgrade"), the downloaded file checked.
void showFirmwareForSerialUpgrade(const QString& downloadedFile);
// The bridge window before its firmware download (or for a hand-picked file): "Upgrade Bridge" offered,
// the file box empty.
void showFirmwareForBridgeDownload();
// The bridge window after its download: "Upgrade Bridge" offered, the downloaded file checked.
void showFirmwareForBridgeUpgrade(const QString& downloadedFile);
// The wired device windows: "Start Upgrade" and "Upgrade All Similar Devices" offered for the device;
// the file box unchanged.
void showFirmwareForWiredUpgrade(WiredFirmwareDevice device);
void showFirmwareForWiredUpgrade(WiredFirmwareTarget target);
// The main window's "Upgrade": "Upgrade All Similar Devices" offered.
void showFirmwareUpgradeAll();
// The console's "BOOTLOADER": the window as it is.
void showFirmwareWindow();
// The console's "MKHEX": the writer's "Encrypt" and boot-block boxes offered; the window not shown.
void offerFirmwareScrambling();
// The developer mode "/MKHEX": the window shown for scrambling `hexFile`, the boot-block boxes ticked
// as asked, "Upgrade Bridge" offered and the other upgrades hidden.
void showFirmwareForScrambling(const QString& hexFile, bool bootBlock1K, bool bootBlock2K);

}  // namespace kestal
