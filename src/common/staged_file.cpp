#include "staged_file.h"

#include "write_whole.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>

namespace kestal {

namespace {

constexpr int kStagingNameAttempts = 16;
// A link may point at a link; past this many the chain is taken for a loop, as QSaveFile takes it.
constexpr int kMaxLinkDepth = 128;

QString systemError(int error) {
    return qt_error_string(error);
}

// A file or folder whose filesystem keeps nothing to sync answers so; that is no refusal.
bool syncNotSupported(int error) {
    return error == EINVAL || error == ENOTSUP || error == EROFS;
}

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

mode_t modeOf(QFileDevice::Permissions permissions) {
    mode_t mode = 0;
    const auto add = [&](QFileDevice::Permission permission, mode_t bit) {
        if (permissions.testFlag(permission))
            mode |= bit;
    };
    add(QFileDevice::ReadOwner, S_IRUSR);
    add(QFileDevice::WriteOwner, S_IWUSR);
    add(QFileDevice::ExeOwner, S_IXUSR);
    add(QFileDevice::ReadGroup, S_IRGRP);
    add(QFileDevice::WriteGroup, S_IWGRP);
    add(QFileDevice::ExeGroup, S_IXGRP);
    add(QFileDevice::ReadOther, S_IROTH);
    add(QFileDevice::WriteOther, S_IWOTH);
    add(QFileDevice::ExeOther, S_IXOTH);
    return mode;
}

// Syncs and closes a descriptor; the first refusal is the result.
bool syncAndClose(int descriptor, QString* error) {
    const int synced = ::fsync(descriptor);
    const int syncError = errno;
    const int closed = ::close(descriptor);
    const int closeError = errno;
    if (synced != 0 && !syncNotSupported(syncError))
        return fail(error, systemError(syncError));
    if (closed != 0)
        return fail(error, systemError(closeError));
    return true;
}

// The rename is what a reader sees; the folder's sync is what makes it last.
bool renameIntoPlace(const QString& staging, const QString& finalPath, QString* error) {
    if (::rename(QFile::encodeName(staging).constData(), QFile::encodeName(finalPath).constData()) != 0) {
        const int renameError = errno;
        ::unlink(QFile::encodeName(staging).constData());
        return fail(error, systemError(renameError));
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(finalPath).absolutePath());
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder its owner may not read cannot be synced by anyone; the file is in place all the same.
    if (descriptor < 0)
        return true;
    return syncAndClose(descriptor, error);
}

// A new staging file beside `finalPath`, open for writing: its descriptor, or -1 with `error` set.
int openStagingFile(const QString& finalPath, QFileDevice::Permissions permissions, QString* staging,
                    QString* error) {
    const QFileInfo target(finalPath);
    for (int attempt = 0; attempt < kStagingNameAttempts; ++attempt) {
        const QString name = QStringLiteral(".%1.%2.partial")
                                 .arg(target.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        *staging = target.absoluteDir().filePath(name);
        const int descriptor = ::open(QFile::encodeName(*staging).constData(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modeOf(permissions));
        if (descriptor >= 0)
            return descriptor;
        if (errno != EEXIST)
            break;
    }
    fail(error, systemError(errno));
    staging->clear();
    return -1;
}

}  // namespace

QString replacedFilePath(const QString& path) {
    QFileInfo info(path);
    int depth = kMaxLinkDepth;
    while (--depth > 0 && info.isSymLink())
        info.setFile(info.symLinkTarget());
    return depth > 0 ? info.filePath() : path;
}

QString createStagingFile(const QString& finalPath, QFileDevice::Permissions permissions, QString* error) {
    QString staging;
    const int descriptor = openStagingFile(finalPath, permissions, &staging, error);
    if (descriptor < 0)
        return {};
    if (::close(descriptor) != 0) {
        fail(error, systemError(errno));
        ::unlink(QFile::encodeName(staging).constData());
        return {};
    }
    return staging;
}

bool placeStagedFile(const QString& staging, const QString& finalPath, QString* error) {
    const QByteArray name = QFile::encodeName(staging);
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        const int openError = errno;
        ::unlink(name.constData());
        return fail(error, systemError(openError));
    }
    if (!syncAndClose(descriptor, error)) {
        ::unlink(name.constData());
        return false;
    }
    return renameIntoPlace(staging, finalPath, error);
}

StagedFile::StagedFile(QString path) : path_(std::move(path)) {}

StagedFile::~StagedFile() {
    cancel();
}

bool StagedFile::open(std::optional<QFileDevice::Permissions> newFilePermissions) {
    return openStaging(newFilePermissions, true);
}

bool StagedFile::openWithPermissions(QFileDevice::Permissions permissions) {
    return openStaging(permissions, false);
}

bool StagedFile::openStaging(std::optional<QFileDevice::Permissions> newFilePermissions,
                             bool keepOldPermissions) {
    cancel();
    error_.clear();
    const QFileInfo existing(path_);
    if (existing.exists() && !existing.isWritable())
        return fail(&error_, QStringLiteral("Existing file %1 is not writable").arg(path_));
    if (existing.isDir())
        return fail(&error_, QStringLiteral("Filename refers to a directory"));
    finalPath_ = replacedFilePath(path_);
    struct stat old {};
    const bool hadFile = keepOldPermissions && ::stat(QFile::encodeName(finalPath_).constData(), &old) == 0;
    // Until it takes the old file's permissions, nobody else may read what it will hold.
    const QFileDevice::Permissions permissions =
        hadFile ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                : newFilePermissions.value_or(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                              QFileDevice::ReadOther | QFileDevice::WriteOther);
    descriptor_ = openStagingFile(finalPath_, permissions, &staging_, &error_);
    if (descriptor_ < 0)
        return false;
    if (hadFile)
        ::fchmod(descriptor_, old.st_mode & 07777);
    if (!file_.open(descriptor_, QIODevice::WriteOnly | QIODevice::Unbuffered,
                    QFileDevice::DontCloseHandle)) {
        error_ = file_.errorString();
        cancel();
        return false;
    }
    return true;
}

bool StagedFile::write(QByteArrayView bytes) {
    return writeWhole(file_, bytes);
}

bool StagedFile::commit() {
    if (descriptor_ < 0)
        return fail(&error_, systemError(EBADF));
    if (file_.error() != QFileDevice::NoError) {
        error_ = file_.errorString();
        cancel();
        return false;
    }
    file_.close();
    const int descriptor = std::exchange(descriptor_, -1);
    if (!syncAndClose(descriptor, &error_)) {
        ::unlink(QFile::encodeName(staging_).constData());
        staging_.clear();
        return false;
    }
    return renameIntoPlace(std::exchange(staging_, QString()), finalPath_, &error_);
}

void StagedFile::cancel() {
    file_.close();
    if (descriptor_ >= 0)
        ::close(std::exchange(descriptor_, -1));
    if (!staging_.isEmpty())
        ::unlink(QFile::encodeName(std::exchange(staging_, QString())).constData());
}

QString StagedFile::errorString() const {
    return error_.isEmpty() ? file_.errorString() : error_;
}

}  // namespace kestal
