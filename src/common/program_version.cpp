#include "program_version.h"

namespace kestal {

ProgramVersion programVersion() {
    return {KESTAL_VERSION_MAJOR, KESTAL_VERSION_MINOR, KESTAL_VERSION_REVISION};
}

QString programVersionLabel(const ProgramVersion& version) {
    return QStringLiteral("Version %1.%2.%3").arg(version.major).arg(version.minor).arg(version.revision);
}

}  // namespace kestal
