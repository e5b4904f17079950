#pragma once
// The erase guard: a three-digit number the hand-held remote requires after "FAC" before it erases its
// configuration. It is a setting, so that it can follow the remote's firmware; the simulated remote
// reads the same setting.
#include "common/settings.h"

#include <QString>

namespace kestal {

inline constexpr char kRemoteEraseGuardKey[] = "Devices/RemoteEraseGuard";
inline constexpr int kDefaultRemoteEraseGuard = 618;

// The setting "Devices/RemoteEraseGuard", or the default when it is not a number from 100 to 999.
inline int remoteEraseGuard() {
    bool ok = false;
    const int value = setting(QLatin1String(kRemoteEraseGuardKey), kDefaultRemoteEraseGuard)
                          .toString()
                          .trimmed()
                          .toInt(&ok);
    return ok && value >= 100 && value <= 999 ? value : kDefaultRemoteEraseGuard;
}

}  // namespace kestal
