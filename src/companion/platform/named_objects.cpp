#include "named_objects.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fault_points.h"
#include "object_folder.h"
#include "ofd_lock.h"

namespace sonaux::named {
namespace {

int sizeNew(int fd, const Shape& shape) {
    if (shape.size == 0) {
        return 0;
    }
    if (!shape.reserved) {
        return ::ftruncate(fd, static_cast<off_t>(shape.size)) == 0 ? 0 : errno;
    }
    return ::posix_fallocate(fd, 0, static_cast<off_t>(shape.size));
}

int checkSize(int fd, uint64_t size) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return errno;
    }
    return static_cast<uint64_t>(info.st_size) >= size ? 0 : EINVAL;
}

// True when another handle holds the counted object open as `fd`. Errors count as held.
bool heldByOthers(int fd) {
    if (ofd::lockExclusive(fd, ofd::kHolderByte, false) != 0) {
        return true;
    }
    ofd::unlock(fd, ofd::kHolderByte);
    return false;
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

// With the guard held: the same for a counted object; a file removed stays open in `keptOpen` if given.
void removeIfUnheld(ObjectFolder& folder, const std::string& name, std::vector<int>* keptOpen = nullptr) {
    int fd = -1;
    if (folder.openExisting(name, O_RDWR, fd) != 0) {
        return;
    }
    if (!heldByOthers(fd)) {
        folder.removeIfSame(name, fd);
        if (keptOpen != nullptr) {
            keptOpen->push_back(fd);
            return;
        }
    }
    ::close(fd);
}

// With the guard held: makes `name` whole under its staging name, then links it into place. A left-over
// of a process that died making an object is removed first.
int createStaged(ObjectFolder& folder, const std::string& name, const Shape& shape, int& fd) {
    const std::string staging = stagingName(name);
    folder.remove(staging);
    int error = folder.createExclusive(staging, fd);
    if (error != 0) {
        return error;
    }
    faultPoints::reach("staged");
    error = sizeNew(fd, shape);
    faultPoints::reach("sized");
    if (error == 0 && shape.layOut) {
        error = shape.layOut(fd);
        faultPoints::reach("laid out");
    }
    if (error == 0) {
        error = folder.linkOpenFile(staging, fd, name);
        faultPoints::reach("linked");
    }
    folder.remove(staging);
    if (error != 0) {
        ::close(fd);
        fd = -1;
    }
    return error;
}

}  // namespace

std::string stagingName(const std::string& name) {
    return name + " new";
}

int createHeld(ObjectFolder& folder, const std::string& name, int& fd) {
    folder.remove(name);  // a left-over of this maker's own
    int error = folder.createExclusive(name, fd);
    if (error == 0) {
        error = ofd::lockShared(fd, ofd::kHolderByte);
        if (error != 0) {
            folder.remove(name);
            ::close(fd);
            fd = -1;
        }
    }
    return error;
}

int openCounted(ObjectFolder& folder, const std::string& name, const Shape& shape, Open how, int& fd) {
    fd = -1;
    FolderGuard guard(folder);
    int error = folder.openExisting(name, O_RDWR, fd);
    if (error == 0) {
        error = checkSize(fd, shape.size);
        if (error == 0 && shape.usable) {
            error = shape.usable(fd);
        }
        if (how == Open::createOrOpen && (error != 0 || shape.goneWhenUnheld) && !heldByOthers(fd)) {
            // No process has it: it was left half made, or cut short by another process, by a holder that
            // died. It is nobody's, and is made afresh.
            folder.removeIfSame(name, fd);
            ::close(fd);
            fd = -1;
            error = ENOENT;
        }
    }
    const bool creating = error == ENOENT && how == Open::createOrOpen;
    if (creating) {
        error = createStaged(folder, name, shape, fd);
    }
    if (error == 0) {
        error = ofd::lockShared(fd, ofd::kHolderByte);
    }
    if (error != 0) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        if (creating) {
            folder.remove(name);
        }
        return error;
    }
    if (creating && shape.made) {
        shape.made();
    }
    return 0;
}

void closeCounted(ObjectFolder& folder, const std::string& name, int fd, NameLife life,
                  const std::function<void()>& beforeLastGoes) {
    if (fd < 0) {
        return;
    }
    FolderGuard guard(folder);
    if (life == NameLife::whileHeld && ofd::lockExclusive(fd, ofd::kHolderByte, false) == 0) {
        if (beforeLastGoes) {
            beforeLastGoes();
        }
        folder.removeIfSame(name, fd);
    }
    ::close(fd);
}

int createHeldMarker(ObjectFolder& folder, const std::string& name, int& fd) {
    fd = -1;
    FolderGuard guard(folder);
    Shape marker;
    marker.layOut = [](int newFd) { return ofd::lockExclusive(newFd, ofd::kLockByte, false); };
    int error = createStaged(folder, name, marker, fd);
    if (error == EEXIST && !heldOrRemoved(folder, name)) {
        // The marker of a process that died: its id came round again in an area made afresh.
        error = createStaged(folder, name, marker, fd);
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

void removeUnheld(ObjectFolder& folder, const std::string& name, std::vector<int>* keptOpen) {
    FolderGuard guard(folder);
    removeIfUnheld(folder, name, keptOpen);
}

void removeKeepingOpen(ObjectFolder& folder, const std::string& name, std::vector<int>& keptOpen) {
    FolderGuard guard(folder);
    int fd = -1;
    if (folder.openExisting(name, O_RDONLY, fd) == 0) {
        folder.removeIfSame(name, fd);
        keptOpen.push_back(fd);
    } else {
        folder.remove(name);
    }
}

void removeEveryUnheld(ObjectFolder& folder, const std::function<Kind(const std::string&)>& kindOf,
                       std::vector<int>* keptOpen) {
    for (const std::string& name : folder.list()) {
        switch (kindOf(name)) {
            case Kind::staging:
                folder.remove(name);  // nothing is made under the guard but by its holder
                break;
            case Kind::marker:
                heldOrRemoved(folder, name);
                break;
            case Kind::counted:
                removeIfUnheld(folder, name, keptOpen);
                break;
            case Kind::notOurs:
                break;
        }
    }
}

}  // namespace sonaux::named
