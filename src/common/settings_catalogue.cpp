/*
 * Holds the constant table of setting keys with their default texts and kinds, and answers whether
 * a key belongs to it. setting() asks isCataloguedSetting() before it opens kestal.ini, and takes
 * only that yes or no: for a refused or unset key it returns its caller's fallback, so changing a
 * default text here does not alter that fallback.
 */
#include "settings_catalogue.h"

#include <QRegularExpression>

namespace kestal {

namespace {

constexpr char kComPortPattern[] = "ComPorts/COM<n>";

// In the README's order: by section, then as the sections list them.
constexpr CataloguedSetting kCatalogue[] = {
    {kComPortPattern, "COM1-4: /dev/ttyS0-3; COM5-8: /dev/ttyUSB0-3; COM9-14: /dev/ttyACM0-5"},
    {"Display/FontSize", "8"},
    {"Devices/WriteGuard", "47"},
    {"Devices/RemoteEraseGuard", "618"},
    {"Devices/ResetGuard", "73"},
    {"Devices/BootLoaderGuard", "37"},
    {"Devices/UpgradeAllGuard", "A5 5A C3 3C"},
    {"Bridge/DiscoveryAddress", "255.255.255.255", SettingKind::HostAddress},
    {"Bridge/DiscoveryPort", "9761"},
    {"Bridge/DiscoveryReplyPort", "50668"},
    {"Bridge/TcpPort", "9761"},
    {"Bridge/UdpTestPort", "9761"},
    {"Bridge/UdpTestLocalPortR", "9766"},
    {"Bridge/UdpTestLocalPortS", "9761"},
    {"Bridge/UdpTestText", "KIVOPROBE"},
    {"AudioPlayers/SearchAddress", "239.255.255.250", SettingKind::HostAddress},
    {"AudioPlayers/SearchPort", "1900"},
    {"AudioPlayers/FinderPort", "58735"},
    {"AudioPlayers/ConsolePort", "58734"},
    {"AudioPlayers/SonosPort", "1400"},
    {"AudioPlayers/LinnPort", "55178"},
    {"AudioPlayers/ConsolePlayerAddress", "127.0.0.1", SettingKind::HostAddress},
    {"AudioPlayers/ConsoleQueryAddress", "127.0.0.1", SettingKind::HostAddress},
    {"AudioPlayers/ListenerAddress", "127.0.0.1", SettingKind::HostAddress},
    {"AudioPlayers/ListenerPort", "1400"},
    {"AudioPlayers/SearchMs", "5000"},
    {"AudioPlayers/FetchMs", "5000"},
    {"AudioPlayers/ConnectMs", "5000"},
    {"AudioPlayers/MaxDocumentBytes", "1048576"},
    {"Web/ServerUrl", "http://www.kivo.invalid", SettingKind::WebAddress},
    {"Web/PublicKey", ""},
    {"Web/MaxProgramBytes", "134217728"},
    {"Reception/DefaultPassword", "HAZELNUT"},
    {"Reception/ServiceCode", ""},
    {"Reception/PasswordHashIterations", "100000"},
    {"Service/SoakTestPort", "4"},
    {"Firmware/BridgeDefinitions", "C:/Development/Firmware/Wired/canBridge/versions.def"},
    {"Firmware/DmxDefinitions", "C:/Development/Firmware/Wired/canDMX/canDMX.def"},
};

}  // namespace

// The span views a constant array of static duration, so it stays valid for the whole run. Its COM
// entry is a pattern, not a key to read.
std::span<const CataloguedSetting> settingsCatalogue() {
    return kCatalogue;
}

bool isCataloguedSetting(const QString& key) {
    // COM1 to COM9 match the first alternative and COM10 to COM14 the second; COM0, COM01 and
    // COM15 match neither.
    static const QRegularExpression comPort(QStringLiteral("^ComPorts/COM([1-9]|1[0-4])$"));
    if (comPort.match(key).hasMatch())
        return true;
    // The comparison is exact and case-sensitive: "Display/FontSize" is found, "display/FontSize"
    // is not.
    for (const CataloguedSetting& entry : kCatalogue) {
        if (key == QLatin1String(entry.key))
            return true;
    }
    return false;
}

}  // namespace kestal
