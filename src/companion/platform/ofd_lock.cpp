/*
 * Wraps fcntl's open-file-description locks on single bytes, with one request shape serving
 * shared, exclusive and unlock calls.
 */
#include "ofd_lock.h"

#include <fcntl.h>

#include <cerrno>

namespace sonaux::ofd {
namespace {

int setLock(int fd, short type, off_t byte, bool wait) {
    // Zeroing matters: these lock commands demand an l_pid of 0.
    struct flock request {};
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = byte;
    request.l_len = 1;
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &request) == 0) {
            return 0;
        }
        // A signal may interrupt a wait; the same request is then made again.
        if (errno != EINTR) {
            return errno;
        }
    }
}

}  // namespace

int lockShared(int fd, off_t byte) {
    return setLock(fd, F_RDLCK, byte, false);
}

int lockExclusive(int fd, off_t byte, bool wait) {
    return setLock(fd, F_WRLCK, byte, wait);
}

int unlock(int fd, off_t byte) {
    return setLock(fd, F_UNLCK, byte, false);
}

// Probes as a reader, so only another open's exclusive lock conflicts; shared holders go unseen.
bool heldElsewhere(int fd, off_t byte) {
    struct flock query {};
    query.l_type = F_RDLCK;
    query.l_whence = SEEK_SET;
    query.l_start = byte;
    query.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &query) != 0) {
        return true;
    }
    return query.l_type != F_UNLCK;
}

}  // namespace sonaux::ofd
