#pragma once
// Opening another project: the chosen file is tested and brought up to the current schema before the
// program lets go of the open project, so a file that cannot be used leaves everything as it was.
#include <QString>

namespace kestal {

struct ProjectFileCheck {
    enum class Problem {
        None,
        // The engine could not read the file's list of tables.
        Unreadable,
        // The engine finds the file damaged.
        Damaged,
        // The file lacks one of the tables every project holds (Config, Profiles, Rooms).
        MissingTable,
        // One of those tables lacks a column every project's has: it is some other table of that name.
        MisshapenTable,
        // A table of the program's was made WITHOUT ROWID: the program finds every row by its row id.
        NoRowIds,
        // A table of the program's has a column named as the row id ("rowid", "_rowid_", "oid"), which
        // would then stand for that column and not the row id.
        RowIdNamedColumn,
        // A table of the program's is a view.
        ViewInPlaceOfTable,
        // A column of the program's is the row id (declared INTEGER PRIMARY KEY): changing it moves
        // the row the program finds by its row id.
        RowIdColumn,
        // A column of the program's is computed from others: what the program stores in it is lost.
        GeneratedColumn,
        // A column the program knows is declared with a type that keeps its values otherwise, and that
        // the upgrade does not convert.
        OtherColumnType,
    };
    Problem problem = Problem::None;
    // The engine's words when it could not read the file or finds it damaged.
    QString engineText;
    // The table that is missing or of another shape, and the column a misshapen one lacks (or the
    // column of a row id's name, or of another type).
    QString table;
    QString column;
    // The type the file declares for a column of another type, and the program's.
    QString storedType;
    QString programType;

    bool usable() const { return problem == Problem::None; }
    // Why the file cannot be used, in the words the refusals show; empty when it can.
    QString reason() const;
};

// Reads the tables and columns of the database at `path` and checks it for damage, changing nothing
// in the file. The problems count in the order of ProjectFileCheck::Problem. Every way a project is
// opened (the start, the command line's project, File > Open, the factory copy) passes this check.
ProjectFileCheck checkProjectFile(const QString& path);

// Tests the file at `path` (a sound database file holding the settings, profile and room tables every
// project has, each with the columns every project's has) and upgrades it in place. Shows why it cannot
// be used ("Database file corrupt.", the damage, the missing or misshapen table, that it is read-only, or
// the engine's error), naming the file, and returns false; true when the program can switch to it.
[[nodiscard]] bool prepareProjectToOpen(const QString& path);

}  // namespace kestal
