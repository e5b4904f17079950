/*
 * Closes the gathered descriptors, through closeAdded in normal running and forgetInChild in a
 * forked child.
 */
#include "deferred_closes.h"

#include <unistd.h>

namespace sonaux {

void DeferredCloses::closeAdded() {
    std::vector<int> files;
    {
        std::lock_guard lock(mutex_);
        // Swapping under the lock lets the slow closes run without it.
        files.swap(files_);
        count_.store(0, std::memory_order_relaxed);
    }
    for (const int fd : files) {
        ::close(fd);
    }
}

void DeferredCloses::forgetInChild() {
    for (const int fd : files_) {
        ::close(fd);  // this process's copies; the parent closes its own
    }
    files_.clear();
    count_.store(0, std::memory_order_relaxed);
}

}  // namespace sonaux
