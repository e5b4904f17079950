/*
 * Checks a typed entry against the reception password and the service code, and explains a refusal
 * that damaged hashes may have caused. The service code is read from the settings at each check,
 * so a change needs no reset here.
 */
#include "unlock_check.h"

#include "common/settings.h"
#include "password_hash.h"
#include "reception_settings.h"

#include <QRegularExpression>

namespace kestal {

bool isServiceCodeForm(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[A-Z]{9}$"));
    return form.match(text).hasMatch();
}

bool isServiceCode(const QString& entry) {
    // Entries of another form are refused before the stored hash is read.
    if (!isServiceCodeForm(entry))
        return false;
    const QString hash = setting(QString::fromLatin1(kServiceCodeSetting), QString()).toString();
    return matchesPasswordHash(entry, hash);
}

bool entryOpensDesk(const ReceptionSettings& settings, const QString& entry) {
    return settings.isReceptionPassword(entry) || isServiceCode(entry);
}

QString unlockDamage(const ReceptionSettings& settings) {
    QStringList damage;
    if (const std::optional<int> count = settings.damagedPasswordCount())
        damage.append(
            damagedPasswordHashText(QStringLiteral("reception password"), settings.databasePath(), *count));
    const QString serviceCode = setting(QString::fromLatin1(kServiceCodeSetting), QString()).toString();
    if (const std::optional<int> count = damagedPasswordHashCount(serviceCode))
        damage.append(damagedPasswordHashText(QStringLiteral("service code"), settingsPath(), *count));
    // With both hashes damaged, the two messages are parted by a carriage return; with neither,
    // the result is empty.
    return damage.join(QStringLiteral("\r"));
}

}  // namespace kestal
