#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

namespace sonaux {

// Descriptors to close later, where nobody waits for it: closing the last descriptor of a large file of
// the memory file system gives its memory back, which takes milliseconds (about 3 ms for 16 MB).
class DeferredCloses {
  public:
    DeferredCloses() = default;
    DeferredCloses(const DeferredCloses&) = delete;
    DeferredCloses& operator=(const DeferredCloses&) = delete;

    // `add` puts descriptors into the list it is handed.
    template <typename Add>
    void add(Add add) {
        std::lock_guard lock(mutex_);
        add(files_);
        count_.store(files_.size(), std::memory_order_relaxed);
    }
    void add(int fd) {
        add([fd](std::vector<int>& files) { files.push_back(fd); });
    }
    // Closes every descriptor added so far; costs one load when there is none.
    void closeAll() {
        if (count_.load(std::memory_order_relaxed) != 0) {
            closeAdded();
        }
    }

    // Around fork: the list must not be caught half changed; the child closes only its copies.
    void lockForFork() { mutex_.lock(); }
    void unlockAfterFork() { mutex_.unlock(); }
    void forgetInChild();

  private:
    void closeAdded();

    std::mutex mutex_;
    std::vector<int> files_;
    std::atomic<std::size_t> count_{0};
};

}  // namespace sonaux
