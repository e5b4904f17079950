/*
 * Makes the system itself refuse writes, through a lowered file-size limit or a small tmpfs mount.
 * FileSizeLimit saves the limit and the signal handler and puts both back when it goes.
 * SmallFilesystem first gets a private mount namespace, then mounts; a failure at either step
 * leaves its reason in whyNot_ and mounted_ false, which the destructor and makeReadOnly() check.
 */
#include "refused_writes.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace kestal::test {

FileSizeLimit::FileSizeLimit(qint64 bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered: a process without privileges may raise it again up to the
    // hard limit, so the destructor can restore it.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
}

void limitChildFileSize(qint64 bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
    // An ignored signal stays ignored across exec: the test program may ignore it itself.
    ::signal(SIGXFSZ, SIG_DFL);
}

namespace {

// The mount namespace of the tests' thread, made private once: mounts made in it stay in it.
bool privateMountNamespace(std::string* whyNot) {
    // Runs once: later calls return the first result, an empty string for success.
    static std::string failure = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return std::string("a mount namespace of its own cannot be made here: ") + std::strerror(errno);
        // Without this, mounts could propagate to the parent namespace where / is shared.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("the mounts cannot be made private: ") + std::strerror(errno);
        return std::string();
    }();
    *whyNot = failure;
    return failure.empty();
}

}  // namespace

SmallFilesystem::SmallFilesystem(qint64 bytes) : path_(own_.path()) {
    mount(bytes);
}

SmallFilesystem::SmallFilesystem(const QString& folder, qint64 bytes) : path_(QDir(folder).absolutePath()) {
    mount(bytes);
}

void SmallFilesystem::mount(qint64 bytes) {
    if (!privateMountNamespace(&whyNot_))
        return;
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        whyNot_ = std::string("a small filesystem cannot be mounted here: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

SmallFilesystem::~SmallFilesystem() {
    // MNT_DETACH unmounts even while files in it are open.
    if (mounted_)
        ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
}

QString SmallFilesystem::filePath(const QString& name) const {
    return QDir(path_).filePath(name);
}

bool SmallFilesystem::makeReadOnly() {
    // A remount replaces the flags, so the first mount's are given again.
    return mounted_ && ::mount(nullptr, QFile::encodeName(path_).constData(), nullptr,
                               MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

}  // namespace kestal::test
