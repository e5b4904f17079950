/*
 * Builds the version from three KESTAL_VERSION values, formats it as a label, and maps Qt's kernel
 * name to the platform name users see.
 */
#include "program_version.h"

#include <QSysInfo>

namespace kestal {

ProgramVersion programVersion() {
    return {KESTAL_VERSION_MAJOR, KESTAL_VERSION_MINOR, KESTAL_VERSION_REVISION};
}

QString programVersionLabel(const ProgramVersion& version) {
    return QStringLiteral("Version %1.%2.%3").arg(version.major).arg(version.minor).arg(version.revision);
}

QString platformName() {
    const QString kernel = QSysInfo::kernelType();
    if (kernel == QLatin1String("linux"))
        return QStringLiteral("Linux");
    if (kernel == QLatin1String("darwin"))
        return QStringLiteral("macOS");
    if (kernel == QLatin1String("winnt"))
        return QStringLiteral("Windows");
    // Any other kernel, such as "freebsd", gets Qt's own descriptive name.
    return QSysInfo::prettyProductName();
}

}  // namespace kestal
