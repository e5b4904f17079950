#pragma once
// The test that a project database file is a database file at all, made before the file is opened.
#include <QByteArrayView>
#include <QString>

namespace kestal {

enum class DatabaseFileCheck {
    Passed,
    // The user has been told why the file cannot be used; the caller ends the program (with a
    // non-zero exit status).
    EndProgram,
};

// The length of the header that hasDatabaseFileHeader tests.
inline constexpr qint64 kDatabaseHeaderLength = 16;

// Whether a file starting with `firstBytes` is an SQLite database file: the 16-byte header
// "SQLite format 3" and a NUL.
[[nodiscard]] bool hasDatabaseFileHeader(QByteArrayView firstBytes);

// Tests that `path` names a readable SQLite database file (its 16-byte header "SQLite format 3" and a
// NUL). A pipe, socket, device or folder is refused before anything opens it. Otherwise shows the
// matching message boxes, which name the file's full path, and returns EndProgram.
[[nodiscard]] DatabaseFileCheck checkDatabaseFile(const QString& path);

// The same test of a file the user chose while a project is open. The program goes on with the open
// project, so a failure shows only why the file cannot be used. True when the file passed.
[[nodiscard]] bool checkChosenDatabaseFile(const QString& path);

// "Database file corrupt." and the file's path (title "File Problem"): the file is no project database.
void reportCorruptDatabaseFile(const QString& path);

// The start-up's messages for a project the engine could not open or bring up to date: its message
// after "Data File Error: " with the file's path, then that the program cannot continue. The caller
// ends the program.
void reportUnusableDatabase(const QString& path, const QString& engineMessage);

// A file that cannot be used (damaged, without a table every project holds, or with such a table of
// another shape): the reason and the file's path. Nothing has been written to the file.
void reportDataFileError(const QString& path, const QString& reason);

// A project the user may not change, opened all the same: said once, when it is opened.
void reportReadOnlyProject(const QString& path);
// A project the user may not change that must be brought up to date first: it cannot be used.
void reportReadOnlyProjectToBeUpgraded(const QString& path);

// The start-up's last word on a project it cannot use: the program cannot continue.
void reportCannotContinue();

// The start-up's messages when the default project is missing and could not be made from the factory
// copy: both paths (and why the copy failed when the factory copy is there), then that the program
// cannot continue.
void reportNoWorkingDatabase(const QString& workingPath, const QString& factoryPath,
                             const QString& copyError);

}  // namespace kestal
