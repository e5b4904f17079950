/*
 * Reads the guard numbers from the settings at each call; a value that is not fully valid is
 * replaced by its whole default, never repaired in part.
 */
#include "firmware_guards.h"

#include "common/settings.h"

#include <QByteArray>

namespace kestal {

namespace {

// Blanks around the number are dropped; "256", "-1" or an empty text gives the fallback.
int byteSetting(const char* key, int fallback) {
    bool ok = false;
    const int value = setting(QLatin1String(key), fallback).toString().trimmed().toInt(&ok);
    return ok && value >= 0 && value <= 255 ? value : fallback;
}

}  // namespace

int resetGuard() {
    return byteSetting("Devices/ResetGuard", kDefaultResetGuard);
}

int bootLoaderGuard() {
    return byteSetting("Devices/BootLoaderGuard", kDefaultBootLoaderGuard);
}

UpgradeAllGuard upgradeAllGuard() {
    const QByteArray digits = setting(QStringLiteral("Devices/UpgradeAllGuard"), QString())
                                  .toString()
                                  .remove(QLatin1Char(' '))
                                  .toLatin1();
    const QByteArray bytes = QByteArray::fromHex(digits);
    // fromHex skips characters that are not hex digits, so the bytes are turned back into text and
    // compared: "A55AC3G1" has eight characters but comes back as "0A55AC31" and is refused.
    if (digits.size() != 2 * int(kDefaultUpgradeAllGuard.size()) ||
        bytes.toHex().toUpper() != digits.toUpper())
        return kDefaultUpgradeAllGuard;
    UpgradeAllGuard guard{};
    for (size_t i = 0; i < guard.size(); ++i)
        guard[i] = static_cast<quint8>(bytes[static_cast<qsizetype>(i)]);
    return guard;
}

}  // namespace kestal
