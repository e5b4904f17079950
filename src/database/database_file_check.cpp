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

DatabaseFileCheck reportFileError(const QString& path, const FileError& error) {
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
    showMessage(QStringLiteral(
                    "The application encountered a problem with the Kivo Data File and cannot continue.\r\n"
                    "If the problem persists then reinstall the application."),
                MessageButtons::Ok, MessageIcon::Critical, QStringLiteral("Data File Error"));
    return DatabaseFileCheck::EndProgram;
}

}  // namespace

DatabaseFileCheck checkDatabaseFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return reportFileError(path, info.absoluteDir().exists() ? kFileNotFound : kPathNotFound);
    if (info.isDir())
        return reportFileError(path, kPathFileAccessError);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return reportFileError(
            path, file.error() == QFileDevice::PermissionsError ? kPermissionDenied : kPathFileAccessError);
    const QByteArray header = file.read(kHeaderLength);
    if (file.error() != QFileDevice::NoError)
        return reportFileError(path, kDeviceIoError);
    if (header != QByteArray(kSqliteHeader, kHeaderLength)) {
        showMessage(QStringLiteral("Database file corrupt."), MessageButtons::Ok, MessageIcon::Critical,
                    QStringLiteral("File Problem"));
        return DatabaseFileCheck::EndProgram;
    }
    return DatabaseFileCheck::Passed;
}

}  // namespace kestal
