#pragma once
// Opening another project: the chosen file is tested and brought up to the current schema before the
// program lets go of the open project, so a file that cannot be used leaves everything as it was.
#include <QString>

namespace kestal {

// Tests the file at `path` (a database file holding the settings, profile and room tables every project
// has) and upgrades it in place. Shows why it cannot be used ("Database file corrupt." or the engine's
// error) and returns false; true when the program can switch to it.
[[nodiscard]] bool prepareProjectToOpen(const QString& path);

}  // namespace kestal
