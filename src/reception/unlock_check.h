#pragma once
// What opens the reception desk: the reception password in force, or the service code when one is
// set. The service code has no built-in value: the setting Reception/ServiceCode of kestal.ini holds
// the hash of its nine upper-case letters (see password_hash.h); empty, only the password opens.
#include <QString>

namespace kestal {

class ReceptionSettings;

inline constexpr char kServiceCodeSetting[] = "Reception/ServiceCode";

// Nine upper-case letters A to Z.
bool isServiceCodeForm(const QString& text);
// Whether a service code is set and the entry is it.
bool isServiceCode(const QString& entry);
// The entry exactly as typed (no trimming, case kept) against the password and the service code.
bool entryOpensDesk(const ReceptionSettings& settings, const QString& entry);
// Why an entry that did not open the desk may have been right: the password in force or the service
// code is a damaged hash, said naming the file that holds it. Empty when neither is.
QString unlockDamage(const ReceptionSettings& settings);

}  // namespace kestal
