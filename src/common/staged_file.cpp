#include "staged_file.h"

#include "write_whole.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <climits>
#include <limits>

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
bool renameIntoPlace(const QString& staging, const QString& finalPath, QString* error, bool* inPlace) {
    if (inPlace)
        *inPlace = false;
    if (::rename(QFile::encodeName(staging).constData(), QFile::encodeName(finalPath).constData()) != 0) {
        const int renameError = errno;
        ::unlink(QFile::encodeName(staging).constData());
        return fail(error, systemError(renameError));
    }
    if (inPlace)
        *inPlace = true;
    const QByteArray folder = QFile::encodeName(QFileInfo(finalPath).absolutePath());
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder its owner may not read cannot be synced by anyone; the file is in place all the same.
    if (descriptor < 0)
        return true;
    return syncAndClose(descriptor, error);
}

// Besides the final name, a staging name holds two dots, the writer's process id (at most ten digits), a
// dash, an eight-digit tag and ".partial"; the database engine adds "-journal" to it for its journal.
constexpr int kStagingNameOverhead = 1 + 1 + 10 + 1 + 8 + 8 + 8;
// A shortened final name ends in "~" and eight digits of a hash of the whole name.
constexpr int kHashedStemLength = 1 + 8;

// The longest name the folder's file system takes (255 bytes on the usual ones).
int nameLimitOf(const QString& folder) {
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return limit > kStagingNameOverhead + kHashedStemLength + 1 && limit <= PATH_MAX ? int(limit) : NAME_MAX;
}

// The final name as it stands in its staging name: whole when the staging name then fits the file
// system's limit, else as much of its start as fits and a hash of all of it, so that two long names
// sharing their start still get staging names of their own.
QString stagingStem(const QString& fileName, int nameLimit) {
    const int room = nameLimit - kStagingNameOverhead;
    if (QFile::encodeName(fileName).size() <= room)
        return fileName;
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(fileName), QCryptographicHash::Sha1).left(4).toHex();
    QString start = fileName;
    while (!start.isEmpty() && QFile::encodeName(start).size() > room - kHashedStemLength) {
        start.chop(1);
        // Never half a surrogate pair.
        if (!start.isEmpty() && start.back().isHighSurrogate())
            start.chop(1);
    }
    return start + QLatin1Char('~') + QString::fromLatin1(hash);
}

const QRegularExpression& stagingNamePattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^\\.(.+)\\.([0-9]{1,10})-[0-9a-f]{8}\\.partial(-journal)?$"));
    return pattern;
}

// When this process started, in seconds since the epoch; 0 when the system does not say.
qint64 processStartSeconds() {
    static const qint64 started = [] {
        QFile stat(QStringLiteral("/proc/self/stat"));
        QFile system(QStringLiteral("/proc/stat"));
        if (!stat.open(QIODevice::ReadOnly) || !system.open(QIODevice::ReadOnly))
            return qint64(0);
        // The fields after the program's name (which may hold spaces) count from its closing bracket;
        // the start time, in clock ticks after boot, is the 22nd field of the line.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        const qint64 ticks = fields.size() > 19 ? fields[19].toLongLong() : 0;
        qint64 boot = 0;
        for (const QByteArray& entry : system.readAll().split('\n')) {
            if (entry.startsWith("btime "))
                boot = entry.mid(6).trimmed().toLongLong();
        }
        const long perSecond = ::sysconf(_SC_CLK_TCK);
        return boot > 0 && perSecond > 0 ? boot + ticks / perSecond : qint64(0);
    }();
    return started;
}

// A staging file whose writer is gone: its process no longer runs, and it was last written before this
// program started (a process of that id elsewhere, on a shared folder, would have kept it newer).
bool isAbandoned(const QString& path, qint64 writer) {
    if (writer <= 0 || writer == ::getpid() || writer > std::numeric_limits<pid_t>::max())
        return false;
    if (::kill(pid_t(writer), 0) == 0 || errno != ESRCH)
        return false;
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const qint64 started = processStartSeconds();
    return started > 0 && qint64(status.st_mtim.tv_sec) < started;
}

// Removes the abandoned staging files in `folder` whose final name is `stem`, or of any name when
// `stem` is empty.
void removeAbandoned(const QDir& folder, const QString& stem) {
    const QStringList candidates =
        folder.entryList({QStringLiteral(".*.partial"), QStringLiteral(".*.partial-journal")},
                         QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : candidates) {
        const QRegularExpressionMatch match = stagingNamePattern().match(name);
        if (!match.hasMatch() || (!stem.isEmpty() && match.captured(1) != stem))
            continue;
        const QString path = folder.filePath(name);
        if (isAbandoned(path, match.captured(2).toLongLong()))
            ::unlink(QFile::encodeName(path).constData());
    }
}

// A new staging file beside `finalPath`, open for writing: its descriptor, or -1 with `error` set.
int openStagingFile(const QString& finalPath, QFileDevice::Permissions permissions, QString* staging,
                    QString* error) {
    const QFileInfo target(finalPath);
    removeAbandonedStagingFiles(finalPath);
    const QString stem = stagingStem(target.fileName(), nameLimitOf(target.absolutePath()));
    for (int attempt = 0; attempt < kStagingNameAttempts; ++attempt) {
        const QString name = QStringLiteral(".%1.%2-%3.partial")
                                 .arg(stem)
                                 .arg(::getpid())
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

QString stagingNameStem(const QString& finalPath) {
    const QFileInfo target(finalPath);
    return stagingStem(target.fileName(), nameLimitOf(target.absolutePath()));
}

void removeAbandonedStagingFiles(const QString& finalPath) {
    const QFileInfo target(finalPath);
    removeAbandoned(target.absoluteDir(), stagingStem(target.fileName(), nameLimitOf(target.absolutePath())));
}

void removeAbandonedStagingFilesIn(const QString& folder) {
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        removeAbandoned(QDir(folder), QString());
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

bool placeStagedFile(const QString& staging, const QString& finalPath, QString* error, bool* inPlace) {
    if (inPlace)
        *inPlace = false;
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
    return renameIntoPlace(staging, finalPath, error, inPlace);
}

QString unassuredFileText(const QString& path, const QString& reason) {
    return QStringLiteral(
               "The file %1 is written, but its safety on a power loss is not assured: the system "
               "refused to sync its folder (%2).")
        .arg(path, reason);
}

FilePlacement placeStaged(const QString& staging, const QString& finalPath, const QString& shownPath) {
    const QString path = shownPath.isEmpty() ? finalPath : shownPath;
    QString error;
    bool inPlace = false;
    if (placeStagedFile(staging, finalPath, &error, &inPlace))
        return FilePlacement::written(path);
    return inPlace ? FilePlacement::unassured(path, error) : FilePlacement::notWritten(path, error);
}

FilePlacement writeStagedFile(const QString& path, QByteArrayView bytes,
                              std::optional<QFileDevice::Permissions> newFilePermissions) {
    StagedFile file(path);
    if (!file.open(newFilePermissions) || !file.write(bytes)) {
        const QString why = file.errorString();
        file.cancel();
        return FilePlacement::notWritten(path, why);
    }
    return file.place();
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
    inPlace_ = false;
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
    return renameIntoPlace(std::exchange(staging_, QString()), finalPath_, &error_, &inPlace_);
}

FilePlacement StagedFile::place() {
    if (commit())
        return FilePlacement::written(path_);
    const QString why = errorString();
    if (inPlace_)
        return FilePlacement::unassured(path_, why);
    cancel();
    return FilePlacement::notWritten(path_, why);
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
