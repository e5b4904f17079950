#pragma once

#include <pthread.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace sonaux {

// The machine-wide main lock: recursive for the thread that holds it, no time-out. It is the mutex of the
// main lock object; when a holder dies holding it, the next taker runs the repair before going on. Until
// it is attached it only keeps this process's threads apart. Attach and detach while nobody holds it.
// The holding thread's repeated holds are counted here and never reach the shared mutex.
class MainLock {
  public:
    void attach(pthread_mutex_t* mutex) { shared_ = mutex; }
    // In a child made by fork the holds of the parent's thread are not the child's either.
    void detach() {
        shared_ = nullptr;
        holder_.store(0, std::memory_order_relaxed);
        depth_ = 0;
    }
    bool attached() const { return shared_ != nullptr; }
    // Runs with the lock held, after a holder died holding it.
    void onHolderDied(std::function<void()> repair) { repair_ = std::move(repair); }
    // False when the lock could not be had (it is then not held).
    bool lock();
    void unlock();

  private:
    pthread_mutex_t* shared_ = nullptr;
    std::mutex local_;
    std::atomic<pthread_t> holder_{0};
    int depth_ = 0;  // changed only by the holding thread
    std::function<void()> repair_;
};

// A machine-wide lock of count one (not recursive), handed on by the system when its holder dies.
class RegistryLock {
  public:
    void attach(pthread_mutex_t* mutex) { shared_ = mutex; }
    void detach() { shared_ = nullptr; }
    bool attached() const { return shared_ != nullptr; }
    bool acquire();
    void release();

  private:
    pthread_mutex_t* shared_ = nullptr;
    std::mutex local_;
};

// Holds the main lock for a scope; test it before touching what the lock guards.
template <typename Lock>
class HeldLock {
  public:
    explicit HeldLock(Lock& lock) : lock_(lock), held_(lock_.lock()) {}
    ~HeldLock() {
        if (held_) {
            lock_.unlock();
        }
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    explicit operator bool() const { return held_; }

  private:
    Lock& lock_;
    bool held_;
};

}  // namespace sonaux
