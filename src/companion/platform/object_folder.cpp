#include "object_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fault_points.h"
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
    if (const int error = makeFolder(path); error != 0) {
        return error;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    if (const int error = checkOwner(fd, true); error != 0) {
        ::close(fd);
        return error;
    }
    dirFd_ = fd;
    const int error = openGuard(guardName);
    if (error != 0) {
        close();
    }
    return error;
}

int ObjectFolder::makeFolder(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 || errno != ENOENT) {
        return 0;  // there already: opening it checks it
    }
    // Made whole under a name of this process's own and renamed into place, so a process that dies making
    // it never leaves a folder that the group's other members cannot enter.
    const std::string staging = path + ".new" + std::to_string(::getpid());
    ::rmdir(staging.c_str());
    if (::mkdir(staging.c_str(), 0700) != 0) {
        return errno;
    }
    int error = setFolderAccess(staging);
    faultPoints::reach("folder staged");
    if (error == 0 && ::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
        error = errno == EEXIST ? 0 : errno;  // EEXIST: another process made it first
    }
    ::rmdir(staging.c_str());
    if (error == EINVAL || error == ENOSYS) {
        return makeFolderInPlace(path);  // a file system that cannot rename without replacing
    }
    return error;
}

int ObjectFolder::makeFolderInPlace(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0) {
        return errno == EEXIST ? 0 : errno;
    }
    return setFolderAccess(path);
}

int ObjectFolder::setFolderAccess(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    // The mode asked of mkdir is narrowed by the umask; set the intended one exactly.
    int error = 0;
    if ((group_ && ::fchown(fd, static_cast<uid_t>(-1), *group_) != 0) ||
        ::fchmod(fd, group_ ? kGroupFolderMode : kOwnerFolderMode) != 0) {
        error = errno;
    }
    ::close(fd);
    return error;
}

int ObjectFolder::openGuard(const std::string& guardName) {
    // The guard is made whole under a name of this process's own and linked into place: a process that
    // died making it leaves no guard that others cannot open.
    const std::string staging = guardName + " new " + std::to_string(::getpid());
    for (int attempt = 0; attempt < 8; ++attempt) {
        int guard = -1;
        int error = openExisting(guardName, O_RDWR, guard);
        if (error == 0) {
            guardFd_ = guard;
        }
        if (error != ENOENT) {
            return error;
        }
        remove(staging);
        int fd = -1;
        error = createExclusive(staging, fd);
        if (error != 0) {
            return error;
        }
        faultPoints::reach("guard staged");
        error = linkOpenFile(staging, fd, guardName);
        ::close(fd);
        remove(staging);
        if (error != 0 && error != EEXIST && error != ENOENT) {
            return error;  // EEXIST: another process made it first; ENOENT: the staging file went
        }
    }
    return EAGAIN;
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

int ObjectFolder::linkOpenFile(const std::string& from, int fd, const std::string& to) {
    if (dirFd_ < 0) {
        return EBADF;
    }
    if (::linkat(dirFd_, from.c_str(), dirFd_, to.c_str(), 0) != 0) {
        return errno;
    }
    // Between its making and here another process of the user may have renamed a file of its own over
    // `from`: what was checked and laid out was the open file, so only it may go under the new name.
    struct stat named {};
    struct stat open {};
    if (::fstatat(dirFd_, to.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
        named.st_dev == open.st_dev && named.st_ino == open.st_ino) {
        return 0;
    }
    ::unlinkat(dirFd_, to.c_str(), 0);
    return ENOENT;
}

std::vector<std::string> ObjectFolder::list() const {
    std::vector<std::string> names;
    const int fd = dirFd_ >= 0 ? ::openat(dirFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    DIR* folder = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (folder == nullptr) {
        if (fd >= 0) {
            ::close(fd);
        }
        return names;
    }
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(folder);
    return names;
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
