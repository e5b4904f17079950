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

// Whether a file starting with `firstBytes` is an SQLite database file: the 16-byte header
// "SQLite format 3" and a NUL.
[[nodiscard]] bool hasDatabaseFileHeader(QByteArrayView firstBytes);

// Tests that `path` names a readable SQLite database file (its 16-byte header "SQLite format 3" and a
// NUL). Otherwise shows the matching message boxes and returns EndProgram.
[[nodiscard]] DatabaseFileCheck checkDatabaseFile(const QString& path);

// The same test of a file the user chose while a project is open. The program goes on with the open
// project, so a failure shows only why the file cannot be used. True when the file passed.
[[nodiscard]] bool checkChosenDatabaseFile(const QString& path);

// "Database file corrupt." (title "File Problem"): the file is no project database.
void reportCorruptDatabaseFile();

// The start-up's messages for a project the engine could not open or bring up to date: its message
// after "Data File Error: ", then that the program cannot continue. The caller ends the program.
void reportUnusableDatabase(const QString& engineMessage);

}  // namespace kestal
