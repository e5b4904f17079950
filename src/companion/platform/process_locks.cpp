#include "process_locks.h"

#include "ofd_lock.h"

namespace sonaux {

void MainLock::lock() {
    mutex_.lock();
    if (depth_++ == 0 && fd_ >= 0) {
        ofd::lockExclusive(fd_, ofd::kLockByte, true);
    }
}

void MainLock::unlock() {
    if (--depth_ == 0 && fd_ >= 0) {
        ofd::unlock(fd_, ofd::kLockByte);
    }
    mutex_.unlock();
}

void RegistryLock::acquire() {
    mutex_.lock();
    if (fd_ >= 0) {
        ofd::lockExclusive(fd_, ofd::kLockByte, true);
    }
}

void RegistryLock::release() {
    if (fd_ >= 0) {
        ofd::unlock(fd_, ofd::kLockByte);
    }
    mutex_.unlock();
}

}  // namespace sonaux
