/*
 * Decides from a path and the first 16 bytes whether a file can be taken for an SQLite database,
 * and shows the message boxes for that and for other failures with a project file. testFile does
 * the looking and shows nothing; checkDatabaseFile and checkChosenDatabaseFile turn its result
 * into boxes and an answer, and differ in whether the user is also told that the program cannot
 * continue. The remaining report functions take a reason found by their caller. Nothing here ends
 * the program or keeps state between calls, and a pass says nothing about the file beyond its
 * header.
 */
#include "database_file_check.h"

#include "common/message_box.h"
#include "common/project_database.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kestal {

namespace {

constexpr char kSqliteHeader[] = "SQLite format 3";  // followed by its NUL: 16 bytes
// sizeof counts the literal's closing NUL: 15 characters and 1 make 16.
constexpr qint64 kHeaderLength = sizeof(kSqliteHeader);
static_assert(kHeaderLength == kDatabaseHeaderLength);

// The run-time error numbers and texts the messages have always shown.
struct FileError {
    // Not unique: three of the errors share 75 and differ only in their description.
    int number;
    const char* description;
};
constexpr FileError kFileNotFound{53, "File not found"};
constexpr FileError kDeviceIoError{57, "Device I/O error"};
constexpr FileError kPermissionDenied{70, "Permission denied"};
constexpr FileError kPathFileAccessError{75, "Path/File access error"};
// Opening a pipe, a socket or a device could wait for ever or read what is no project.
constexpr FileError kFolderNotFile{75, "Path/File access error: a folder, not a file"};
constexpr FileError kNotARegularFile{75, "Path/File access error: not a regular file"};
constexpr FileError kPathNotFound{76, "Path not found"};

enum class FileTest { Passed, FileError, NotADatabase };

struct FileTestResult {
    FileTest outcome = FileTest::Passed;
    // Set only with the outcome FileError; otherwise the number is 0 and the description null.
    FileError error{};
};

FileTestResult testFile(const QString& path) {
    const QFileInfo info(path);
    // A missing file gives 53 when its folder exists and 76 when the folder is missing too.
    if (!info.exists())
        return {FileTest::FileError, info.absoluteDir().exists() ? kFileNotFound : kPathNotFound};
    if (info.isDir())
        return {FileTest::FileError, kFolderNotFile};
    // Must stay ahead of open(), which on a pipe could wait for a writer.
    if (!info.isFile())
        return {FileTest::FileError, kNotARegularFile};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {FileTest::FileError,
                file.error() == QFileDevice::PermissionsError ? kPermissionDenied : kPathFileAccessError};
    const QByteArray header = file.read(kHeaderLength);
    // Tested before the header: a failed read also leaves too few bytes, and would otherwise be
    // reported as a corrupt file. A file that is merely short or empty gives no error here and
    // fails the header test instead.
    if (file.error() != QFileDevice::NoError)
        return {FileTest::FileError, kDeviceIoError};
    if (!hasDatabaseFileHeader(header))
        return {FileTest::NotADatabase};
    return {};
}

QString fullPath(const QString& path) {
    // Works for a missing file too, since the path is made absolute without being looked up on
    // disk.
    return QFileInfo(path).absoluteFilePath();
}

QString dataFileLine(const QString& path) {
    return QStringLiteral("\r\nData file: '%1'").arg(fullPath(path));
}

// "Data File Error: " and what went wrong, then the full path of the file that was wanted.
void showDataFileError(const QString& what, const QString& path, const QString& more = QString()) {
    showMessage(QStringLiteral("Data File Error: ") + what + dataFileLine(path) + more, MessageButtons::Ok,
                MessageIcon::Critical, QStringLiteral("Data file error."));
}

void reportFileError(const QString& path, const FileError& error) {
    const QString title = QStringLiteral("Data file error.");
    // Only 53 has a sentence of its own; the others show number and text, so 70 reads "Data File
    // Error: 70", then "Permission denied" and the path on lines below.
    if (error.number == kFileNotFound.number) {
        showMessage(QStringLiteral("Data file '%1' cannot be found.").arg(fullPath(path)), MessageButtons::Ok,
                    MessageIcon::Critical, title);
    } else {
        showDataFileError(QStringLiteral("%1\r\n%2").arg(error.number).arg(QLatin1String(error.description)),
                          path);
    }
}

}  // namespace

void reportCannotContinue() {
    showMessage(QStringLiteral(
                    "The application encountered a problem with the Kivo Data File and cannot continue.\r\n"
                    "If the problem persists then reinstall the application."),
                MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Data File Error"));
}

bool hasDatabaseFileHeader(QByteArrayView firstBytes) {
    // The length is passed so that the NUL is compared as well: "SQLite format 30" fails, as do
    // fewer than 16 bytes.
    return firstBytes.startsWith(QByteArrayView(kSqliteHeader, kHeaderLength));
}

void reportUnusableDatabase(const QString& path, const QString& engineMessage) {
    showDataFileError(engineMessage, path);
    reportCannotContinue();
}

void reportDataFileError(const QString& path, const QString& reason) {
    showDataFileError(reason, path);
}

void reportReadOnlyProject(const QString& path) {
    showMessage(readOnlyProjectText(path), MessageButtons::Ok, MessageIcon::Exclamation,
                QStringLiteral("Read-Only Project"));
}

void reportReadOnlyProjectToBeUpgraded(const QString& path) {
    showMessage(readOnlyProjectText(path) +
                    QStringLiteral("\r\nIt must be brought up to date before it can be opened."),
                MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Data file error."));
}

void reportNoWorkingDatabase(const QString& workingPath, const QString& factoryPath,
                             const QString& copyError) {
    const QString factory = fullPath(factoryPath);
    if (!QFileInfo::exists(factoryPath)) {
        // Both paths go into one arg() call, so a "%2" within the first path is not taken for a
        // place to fill. copyError is not shown in this case.
        showMessage(
            QStringLiteral("Data file '%1' cannot be found.\r\nA new one is made from the factory copy "
                           "'%2', which cannot be found either.")
                .arg(fullPath(workingPath), factory),
            MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Data file error."));
    } else {
        showDataFileError(copyError, workingPath, QStringLiteral("\r\nFactory copy: '%1'").arg(factory));
    }
    reportCannotContinue();
}

void reportCorruptDatabaseFile(const QString& path) {
    showMessage(QStringLiteral("Database file corrupt.") + dataFileLine(path), MessageButtons::Ok,
                MessageIcon::Critical, QStringLiteral("File Problem"));
}

DatabaseFileCheck checkDatabaseFile(const QString& path) {
    const FileTestResult result = testFile(path);
    switch (result.outcome) {
        case FileTest::Passed:
            return DatabaseFileCheck::Passed;
        case FileTest::NotADatabase:
            reportCorruptDatabaseFile(path);
            return DatabaseFileCheck::EndProgram;
        case FileTest::FileError:
            reportFileError(path, result.error);
            reportCannotContinue();
            return DatabaseFileCheck::EndProgram;
    }
    // Reached only by a value outside the three outcomes, which is refused without a message.
    return DatabaseFileCheck::EndProgram;
}

bool checkChosenDatabaseFile(const QString& path) {
    const FileTestResult result = testFile(path);
    switch (result.outcome) {
        case FileTest::Passed:
            return true;
        case FileTest::NotADatabase:
            reportCorruptDatabaseFile(path);
            return false;
        // One box only, without reportCannotContinue, because the open project stays in use.
        case FileTest::FileError:
            reportFileError(path, result.error);
            return false;
    }
    return false;
}

}  // namespace kestal
