#include "object_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "ofd_lock.h"

namespace sonaux {
namespace {

constexpr mode_t kOwnerFolderMode = 0700;
constexpr mode_t kGroupFolderMode = 02770;
constexpr mode_t kOwnerFileMode = 0600;
constexpr mode_t kGroupFileMode = 0660;

void closeQuietly(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

}  // namespace

ObjectFolder::~ObjectFolder() {
    close();
}

int ObjectFolder::open(const std::string& path, std::optional<gid_t> group, const std::string& guardName) {
    close();
    group_ = group;
    if (path.empty()) {
        return EINVAL;
    }
    const bool created = ::mkdir(path.c_str(), 0700) == 0;
    if (!created && errno != EEXIST) {
        return errno;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    if (created) {
        // The mode asked of mkdir is narrowed by the umask; set the intended one exactly.
        if ((group_ && ::fchown(fd, static_cast<uid_t>(-1), *group_) != 0) ||
            ::fchmod(fd, group_ ? kGroupFolderMode : kOwnerFolderMode) != 0) {
            const int error = errno;
            ::close(fd);
            return error;
        }
    }
    if (const int error = checkOwner(fd, true); error != 0) {
        ::close(fd);
        return error;
    }
    dirFd_ = fd;
    int guard = -1;
    int error = createExclusive(guardName, guard);
    if (error == EEXIST) {
        error = openExisting(guardName, O_RDWR, guard);
    }
    if (error != 0) {
        close();
        return error;
    }
    guardFd_ = guard;
    return 0;
}

void ObjectFolder::close() {
    closeQuietly(guardFd_);
    closeQuietly(dirFd_);
}

void ObjectFolder::forgetInChild() {
    closeQuietly(guardFd_);
    closeQuietly(dirFd_);
}

int ObjectFolder::createExclusive(const std::string& name, int& fd) {
    if (dirFd_ < 0) {
        return EBADF;
    }
    const mode_t mode = group_ ? kGroupFileMode : kOwnerFileMode;
    fd = ::openat(dirFd_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        return errno;
    }
    if ((group_ && ::fchown(fd, static_cast<uid_t>(-1), *group_) != 0) || ::fchmod(fd, mode) != 0) {
        const int error = errno;
        ::unlinkat(dirFd_, name.c_str(), 0);
        closeQuietly(fd);
        return error;
    }
    return 0;
}

int ObjectFolder::openExisting(const std::string& name, int flags, int& fd) {
    if (dirFd_ < 0) {
        return EBADF;
    }
    fd = ::openat(dirFd_, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    if (const int error = checkOwner(fd, false); error != 0) {
        closeQuietly(fd);
        return error;
    }
    return 0;
}

void ObjectFolder::removeIfSame(const std::string& name, int fd) {
    struct stat named {};
    struct stat open {};
    if (dirFd_ >= 0 && ::fstatat(dirFd_, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino) {
        ::unlinkat(dirFd_, name.c_str(), 0);
    }
}

void ObjectFolder::remove(const std::string& name) {
    if (dirFd_ >= 0) {
        ::unlinkat(dirFd_, name.c_str(), 0);
    }
}

int ObjectFolder::link(const std::string& from, const std::string& to) {
    if (dirFd_ < 0) {
        return EBADF;
    }
    return ::linkat(dirFd_, from.c_str(), dirFd_, to.c_str(), 0) == 0 ? 0 : errno;
}

void ObjectFolder::lockGuard() {
    guardMutex_.lock();
    if (guardFd_ >= 0) {
        ofd::lockExclusive(guardFd_, ofd::kHolderByte, true);
    }
}

void ObjectFolder::unlockGuard() {
    if (guardFd_ >= 0) {
        ofd::unlock(guardFd_, ofd::kHolderByte);
    }
    guardMutex_.unlock();
}

int ObjectFolder::checkOwner(int fd, bool folder) const {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return errno;
    }
    if (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)) {
        return EACCES;
    }
    if (group_) {
        // Members of the group share the objects; nobody else may reach them.
        if (info.st_gid != *group_ || (info.st_mode & 0007) != 0) {
            return EACCES;
        }
    } else if (info.st_uid != ::geteuid() || (info.st_mode & 0077) != 0) {
        return EACCES;
    }
    return 0;
}

}  // namespace sonaux
