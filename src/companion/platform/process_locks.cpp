/*
 * Takes and frees the attached shared mutex, or a process-local one before attachment; the main
 * lock adds recursion and repair.
 */
#include "process_locks.h"

#include "lock_object.h"

namespace sonaux {

bool MainLock::lock() {
    const pthread_t self = pthread_self();
    // Only this thread stores its own id, so relaxed order suffices to recognise a nested hold.
    if (holder_.load(std::memory_order_relaxed) == self) {
        ++depth_;
        return true;
    }
    Taken taken = Taken::held;
    if (shared_ == nullptr) {
        local_.lock();
    } else {
        taken = takeLockMutex(shared_);
        if (taken == Taken::failed) {
            return false;
        }
    }
    holder_.store(self, std::memory_order_relaxed);
    depth_ = 1;
    // Owner and depth are already set, so a repair that calls lock() just nests, depth 1 to 2.
    if (taken == Taken::heldAfterDeadHolder && repair_) {
        repair_();
    }
    return true;
}

void MainLock::unlock() {
    if (--depth_ > 0) {
        return;
    }
    // Cleared before the release: later, it could erase the next holder's id.
    holder_.store(0, std::memory_order_relaxed);
    if (shared_ == nullptr) {
        local_.unlock();
    } else {
        pthread_mutex_unlock(shared_);
    }
}

bool RegistryLock::acquire() {
    if (shared_ == nullptr) {
        local_.lock();
        return true;
    }
    // The registry lock guards no shared bytes: a dead holder leaves nothing to repair.
    return takeLockMutex(shared_) != Taken::failed;
}

void RegistryLock::release() {
    if (shared_ == nullptr) {
        local_.unlock();
        return;
    }
    pthread_mutex_unlock(shared_);
}

}  // namespace sonaux
