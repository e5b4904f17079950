#pragma once
// Defaults of a new reception-desk row that are the program's own choices rather than fixed texts.
#include <QString>

namespace kestal {

// The setting that holds the reception password a new project starts with (default "HAZELNUT").
inline constexpr char kReceptionPasswordSetting[] = "Reception/DefaultPassword";
inline constexpr char kReceptionPasswordFallback[] = "HAZELNUT";
inline constexpr int kReceptionPasswordLength = 32;

// The supplier's telephone number shown after the company name in the desk's contact text.
inline constexpr char kSupplierTelephone[] = "+44 1632 960000";

// The default password from the settings, at most 32 characters.
QString defaultReceptionPassword();
// "Kivo Controls Limited", one blank and the supplier's telephone number.
QString receptionContactText();

}  // namespace kestal
