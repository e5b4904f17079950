#include "sim_bridge_commands.h"

#include "sim_installation.h"

namespace kestal::sim {

void addBridgeCommands(SimInstallation& installation, const QString& versionReply) {
    installation.addCommandHandler([versionReply](const QString& line) -> std::optional<QString> {
        const QString command = line.trimmed().toUpper();
        if (command == QLatin1String("X"))
            return QString();
        if (command == QLatin1String("VER"))
            return versionReply;
        if (command == QLatin1String("ST"))
            return QString::fromLatin1(kBridgeHouseReply);
        if (command == QLatin1String("ST 1"))
            return QString::fromLatin1(kBridgeAddressReply);
        return std::nullopt;
    });
}

}  // namespace kestal::sim
