#pragma once
// Opening another project: the chosen file is tested and brought up to the current schema before the
// program lets go of the open project, so a file that cannot be used leaves everything as it was.
#include <QString>

namespace kestal {

struct ProjectTablesCheck {
    // False when the file's list of tables could not be read.
    bool readable = false;
    // The first of the tables every project holds (Config, Profiles, Rooms) that the file lacks; empty
    // when it has them all.
    QString missing;
};

// Looks for the tables every project holds in the database at `path`, changing nothing in the file.
ProjectTablesCheck checkProjectTables(const QString& path);

// Tests the file at `path` (a database file holding the settings, profile and room tables every project
// has) and upgrades it in place. Shows why it cannot be used ("Database file corrupt.", the missing
// table or the engine's error) and returns false; true when the program can switch to it.
[[nodiscard]] bool prepareProjectToOpen(const QString& path);

}  // namespace kestal
