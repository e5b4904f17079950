/*
 * Registers one handler that answers three identity queries from its own copy of the texts and
 * passes other lines on. It holds the installation by reference, to silence a reply when needed.
 */
#include "sim_interface_identity.h"

#include "sim_installation.h"

namespace kestal::sim {

void addInterfaceIdentity(SimInstallation& installation, const InterfaceIdentity& identity) {
    installation.addCommandHandler([&installation, identity](const QString& line) -> std::optional<QString> {
        const QString command = line.trimmed().toUpper();
        const QString* reply = nullptr;
        if (command == QLatin1String("VER"))
            reply = &identity.versionReply;
        else if (command == QLatin1String("ST"))
            reply = &identity.houseReply;
        else if (command == QLatin1String("ST 1"))
            reply = &identity.addressReply;
        if (!reply)
            return std::nullopt;
        // An empty text would still be framed and prompted; a null one replaces the whole answer
        // with no bytes.
        if (reply->isNull())
            installation.replyRaw(QByteArray());
        return *reply;
    });
}

}  // namespace kestal::sim
