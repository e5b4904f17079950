#pragma once
// Opening another project: the chosen file is tested and brought up to the current schema before the
// program lets go of the open project, so a file that cannot be used leaves everything as it was.
#include <QString>

namespace kestal {

struct ProjectFileCheck {
    // False when the file's list of tables could not be read.
    bool readable = false;
    // Why the engine finds the file damaged; empty when it is sound. It counts before a missing table.
    QString damage;
    // The first of the tables every project holds (Config, Profiles, Rooms) that the file lacks; empty
    // when it has them all.
    QString missing;
};

// Looks for the tables every project holds in the database at `path`, and checks it for damage,
// changing nothing in the file.
ProjectFileCheck checkProjectFile(const QString& path);

// Tests the file at `path` (a sound database file holding the settings, profile and room tables every
// project has) and upgrades it in place. Shows why it cannot be used ("Database file corrupt.", the
// damage, the missing table or the engine's error) and returns false; true when the program can switch
// to it.
[[nodiscard]] bool prepareProjectToOpen(const QString& path);

}  // namespace kestal
