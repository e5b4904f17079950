#include "named_objects.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "object_folder.h"
#include "ofd_lock.h"

namespace sonaux::named {
namespace {

int sizeNew(int fd, uint64_t size) {
    if (size == 0) {
        return 0;
    }
    // Reserving the space now turns a full memory file system into an error here rather than a fault
    // when the mapping is first written.
    return ::posix_fallocate(fd, 0, static_cast<off_t>(size));
}

// With the guard held: false when no marker of that name exists or its holder has gone, in which case a
// left-over file is removed.
bool heldOrRemoved(ObjectFolder& folder, const std::string& name) {
    int fd = -1;
    const int error = folder.openExisting(name, O_RDONLY, fd);
    if (error != 0) {
        return error != ENOENT;
    }
    const bool held = ofd::heldElsewhere(fd, ofd::kLockByte);
    if (!held) {
        folder.removeIfSame(name, fd);
    }
    ::close(fd);
    return held;
}

int checkSize(int fd, uint64_t size) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return errno;
    }
    return static_cast<uint64_t>(info.st_size) >= size ? 0 : EINVAL;
}

}  // namespace

int openCounted(ObjectFolder& folder, const std::string& name, uint64_t size, Open how, int& fd,
                const std::function<int(int fd)>& layOutNew) {
    fd = -1;
    FolderGuard guard(folder);
    int error = EEXIST;
    if (how == Open::createOrOpen) {
        error = folder.createExclusive(name, fd);
        if (error == 0) {
            error = sizeNew(fd, size);
            if (error == 0 && layOutNew) {
                error = layOutNew(fd);
            }
            if (error != 0) {
                folder.remove(name);
                ::close(fd);
                fd = -1;
                return error;
            }
        }
    }
    if (error == EEXIST) {
        error = folder.openExisting(name, O_RDWR, fd);
        if (error == 0) {
            error = checkSize(fd, size);
        }
    }
    if (error == 0) {
        error = ofd::lockShared(fd, ofd::kHolderByte);
    }
    if (error != 0 && fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    return error;
}

void closeCounted(ObjectFolder& folder, const std::string& name, int fd) {
    if (fd < 0) {
        return;
    }
    FolderGuard guard(folder);
    if (ofd::lockExclusive(fd, ofd::kHolderByte, false) == 0) {
        folder.removeIfSame(name, fd);
    }
    ::close(fd);
}

int createHeldMarker(ObjectFolder& folder, const std::string& name, int& fd) {
    fd = -1;
    FolderGuard guard(folder);
    const std::string staging = name + " new " + std::to_string(::getpid());
    folder.remove(staging);  // a left-over of an earlier process with the same id
    int error = folder.createExclusive(staging, fd);
    if (error != 0) {
        return error;
    }
    error = ofd::lockExclusive(fd, ofd::kLockByte, false);
    if (error == 0) {
        error = folder.link(staging, name);
    }
    if (error == EEXIST && !heldOrRemoved(folder, name)) {
        // The marker of a process that died: its id came round again in an area made afresh.
        error = folder.link(staging, name);
    }
    folder.remove(staging);
    if (error != 0) {
        ::close(fd);
        fd = -1;
    }
    return error;
}

void removeHeldMarker(ObjectFolder& folder, const std::string& name, int fd) {
    if (fd < 0) {
        return;
    }
    FolderGuard guard(folder);
    folder.removeIfSame(name, fd);
    ::close(fd);
}

bool markerHeld(ObjectFolder& folder, const std::string& name) {
    FolderGuard guard(folder);
    return heldOrRemoved(folder, name);
}

}  // namespace sonaux::named
