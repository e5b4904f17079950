#pragma once
// Rows of the project's table Profiles that the profile editor adds itself.
#include <QString>

namespace kestal::radio {

inline constexpr char16_t kNewProfileName[] = u"New Profile";

enum class NewProfileResult { Added, NameTaken, Failed };

// Adds a row named "New Profile" holding no curve yet, unless a row of that name exists already (the
// table has no unique key to refuse it).
NewProfileResult addNewProfile(const QString& databasePath);

}  // namespace kestal::radio
