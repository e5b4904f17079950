/*
 * Gives an installation a time clock's answers through one command handler that both overloads
 * share; the second overload first sets the memory's erased byte.
 */
#include "sim_time_clock.h"

#include "sim_device_memory.h"
#include "sim_installation.h"

namespace kestal::sim {

void addTimeClock(SimInstallation& installation, const QString& versionReply) {
    // The handler keeps its own copy of the reply, since it runs after this call has returned.
    installation.addCommandHandler([versionReply](const QString& line) -> std::optional<QString> {
        const QString command = line.trimmed().toUpper();
        if (command.startsWith(QLatin1String("HO:")))
            return QStringLiteral("Invalid Command!");
        if (command == QLatin1String("VER"))
            return versionReply;
        return std::nullopt;
    });
}

void addTimeClock(SimInstallation& installation, SimDeviceMemory& memory, const QString& versionReply) {
    memory.setErasedValue(kTimeClockErasedByte);
    addTimeClock(installation, versionReply);
}

}  // namespace kestal::sim
