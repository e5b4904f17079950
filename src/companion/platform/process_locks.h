#pragma once

#include <mutex>

namespace sonaux {

// The machine-wide main lock: recursive for the thread that holds it, no time-out. Threads of this process
// queue on a recursive mutex; the outermost hold also takes the lock byte of the shared lock file, which
// the system frees if the process dies holding it, so the next taker simply owns it.
class MainLock {
  public:
    void attach(int fd) { fd_ = fd; }
    void detach() { fd_ = -1; }
    bool attached() const { return fd_ >= 0; }
    void lock();
    void unlock();

  private:
    std::recursive_mutex mutex_;
    int depth_ = 0;
    int fd_ = -1;
};

// A machine-wide lock of count one (not recursive), freed by the system when its holder dies.
class RegistryLock {
  public:
    void attach(int fd) { fd_ = fd; }
    void detach() { fd_ = -1; }
    bool attached() const { return fd_ >= 0; }
    void acquire();
    void release();

  private:
    std::mutex mutex_;
    int fd_ = -1;
};

template <typename Lock>
class HeldLock {
  public:
    explicit HeldLock(Lock& lock) : lock_(lock) { lock_.lock(); }
    ~HeldLock() { lock_.unlock(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

  private:
    Lock& lock_;
};

}  // namespace sonaux
