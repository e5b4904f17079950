/*
 * Answers four bridge commands through one handler on the installation, which shares its version
 * text with the caller.
 */
#include "sim_bridge_commands.h"

#include "sim_installation.h"

namespace kestal::sim {

std::shared_ptr<QString> addBridgeCommands(SimInstallation& installation, const QString& versionReply) {
    auto reply = std::make_shared<QString>(versionReply);
    installation.addCommandHandler([reply](const QString& line) -> std::optional<QString> {
        const QString command = line.trimmed().toUpper();
        // An empty string is still an answer, unlike the nullopt below, which leaves the line
        // unclaimed.
        if (command == QLatin1String("X"))
            return QString();
        // Read afresh for each "VER", so a caller's change shows in the next answer.
        if (command == QLatin1String("VER"))
            return *reply;
        if (command == QLatin1String("ST"))
            return QString::fromLatin1(kBridgeHouseReply);
        if (command == QLatin1String("ST 1"))
            return QString::fromLatin1(kBridgeAddressReply);
        return std::nullopt;
    });
    return reply;
}

}  // namespace kestal::sim
