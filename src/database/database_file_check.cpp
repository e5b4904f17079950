#include "database_file_check.h"

#include "common/message_box.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kestal {

namespace {

constexpr char kSqliteHeader[] = "SQLite format 3";  // followed by its NUL: 16 bytes
constexpr qint64 kHeaderLength = sizeof(kSqliteHeader);

// The run-time error numbers and texts the messages have always shown.
struct FileError {
    int number;
    const char* description;
};
constexpr FileError kFileNotFound{53, "File not found"};
constexpr FileError kDeviceIoError{57, "Device I/O error"};
constexpr FileError kPermissionDenied{70, "Permission denied"};
constexpr FileError kPathFileAccessError{75, "Path/File access error"};
constexpr FileError kPathNotFound{76, "Path not found"};

enum class FileTest { Passed, FileError, NotADatabase };

struct FileTestResult {
    FileTest outcome = FileTest::Passed;
    FileError error{};
};

FileTestResult testFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {FileTest::FileError, info.absoluteDir().exists() ? kFileNotFound : kPathNotFound};
    if (info.isDir())
        return {FileTest::FileError, kPathFileAccessError};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {FileTest::FileError,
                file.error() == QFileDevice::PermissionsError ? kPermissionDenied : kPathFileAccessError};
    const QByteArray header = file.read(kHeaderLength);
    if (file.error() != QFileDevice::NoError)
        return {FileTest::FileError, kDeviceIoError};
    if (!hasDatabaseFileHeader(header))
        return {FileTest::NotADatabase};
    return {};
}

void reportFileError(const QString& path, const FileError& error) {
    const QString title = QStringLiteral("Data file error.");
    if (error.number == kFileNotFound.number) {
        showMessage(QStringLiteral("Data file '") + path + QStringLiteral("' cannot be found."),
                    MessageButtons::Ok, MessageIcon::Critical, title);
    } else {
        showMessage(QStringLiteral("Data File Error: %1\r\n%2")
                        .arg(error.number)
                        .arg(QLatin1String(error.description)),
                    MessageButtons::Ok, MessageIcon::Critical, title);
    }
}

void reportCannotContinue() {
    showMessage(QStringLiteral(
                    "The application encountered a problem with the Kivo Data File and cannot continue.\r\n"
                    "If the problem persists then reinstall the application."),
                MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Data File Error"));
}

}  // namespace

bool hasDatabaseFileHeader(QByteArrayView firstBytes) {
    return firstBytes.startsWith(QByteArrayView(kSqliteHeader, kHeaderLength));
}

void reportUnusableDatabase(const QString& engineMessage) {
    showMessage(QStringLiteral("Data File Error: ") + engineMessage, MessageButtons::Ok,
                MessageIcon::Critical, QStringLiteral("Data file error."));
    reportCannotContinue();
}

void reportCorruptDatabaseFile() {
    showMessage(QStringLiteral("Database file corrupt."), MessageButtons::Ok, MessageIcon::Critical,
                QStringLiteral("File Problem"));
}

DatabaseFileCheck checkDatabaseFile(const QString& path) {
    const FileTestResult result = testFile(path);
    switch (result.outcome) {
        case FileTest::Passed:
            return DatabaseFileCheck::Passed;
        case FileTest::NotADatabase:
            reportCorruptDatabaseFile();
            return DatabaseFileCheck::EndProgram;
        case FileTest::FileError:
            reportFileError(path, result.error);
            reportCannotContinue();
            return DatabaseFileCheck::EndProgram;
    }
    return DatabaseFileCheck::EndProgram;
}

bool checkChosenDatabaseFile(const QString& path) {
    const FileTestResult result = testFile(path);
    switch (result.outcome) {
        case FileTest::Passed:
            return true;
        case FileTest::NotADatabase:
            reportCorruptDatabaseFile();
            return false;
        case FileTest::FileError:
            reportFileError(path, result.error);
            return false;
    }
    return false;
}

}  // namespace kestal
