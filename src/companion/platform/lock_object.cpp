#include "lock_object.h"

#include <linux/futex.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "mapping_guard.h"

namespace sonaux {
namespace {

// A taker that finds the lock held looks again after pauses that double up to kLongestPause (tens of
// microseconds), and asks the system to wait only after kSpinBudget pauses in all (about half a
// millisecond). Once one taker sleeps, every release costs the holder a wake system call; and a taker that
// looks rarely leaves the lock's and the guarded data's cache lines with the process that holds them, so
// under steady contention a producer posts a run of messages at the single-process rate between hand-overs.
constexpr int kLongestPause = 1024;
constexpr int kSpinBudget = 16384;
// What glibc writes into the owner field of a robust mutex that can no longer be made consistent.
constexpr int kNotRecoverableOwner = 0x7FFFFFFE;

void pauseBriefly(int count) {
    for (int i = 0; i < count; ++i) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }
}

std::atomic_ref<uint32_t> markOf(unsigned char* object) {
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(object + lockObject::kMark));
}

}  // namespace

int layOutLockObject(unsigned char* object, LockKind kind) {
    pthread_mutexattr_t attributes;
    int error = pthread_mutexattr_init(&attributes);
    if (error != 0) {
        return error;
    }
    error = pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    if (error == 0) {
        error = pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    }
    if (error == 0) {
        error = pthread_mutexattr_settype(
            &attributes, kind == LockKind::recursive ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_NORMAL);
    }
    if (error == 0) {
        error =
            pthread_mutex_init(reinterpret_cast<pthread_mutex_t*>(object + lockObject::kMutex), &attributes);
    }
    pthread_mutexattr_destroy(&attributes);
    if (error != 0) {
        return error;
    }
    const auto kindValue = static_cast<uint32_t>(kind);
    std::memcpy(object + lockObject::kKind, &kindValue, sizeof kindValue);
    markOf(object).store(lockObject::kMarkValue, std::memory_order_release);
    return 0;
}

int layOutLockFile(int fd, LockKind kind) {
    void* object = ::mmap(nullptr, lockObject::kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (object == MAP_FAILED) {
        return errno;
    }
    mappingGuard::watch(object, lockObject::kSize);
    const int error = layOutLockObject(static_cast<unsigned char*>(object), kind);
    const bool cutShort = mappingGuard::faulted(object);
    mappingGuard::unwatch(object);
    ::munmap(object, lockObject::kSize);
    return cutShort ? EFAULT : error;
}

int lockFileUsable(int fd, LockKind kind) {
    uint32_t header[2] = {};
    const ssize_t got = ::pread(fd, header, sizeof header, lockObject::kMark);
    if (got < 0) {
        return errno;
    }
    if (got != static_cast<ssize_t>(sizeof header)) {
        return EBADMSG;
    }
    static_assert(lockObject::kKind == lockObject::kMark + 4);
    return header[0] == lockObject::kMarkValue && header[1] == static_cast<uint32_t>(kind) ? 0 : EBADMSG;
}

pthread_mutex_t* lockObjectMutex(unsigned char* object, LockKind kind) {
    if (markOf(object).load(std::memory_order_acquire) != lockObject::kMarkValue) {
        return nullptr;
    }
    uint32_t kindValue = 0;
    std::memcpy(&kindValue, object + lockObject::kKind, sizeof kindValue);
    if (kindValue != static_cast<uint32_t>(kind)) {
        return nullptr;
    }
    return reinterpret_cast<pthread_mutex_t*>(object + lockObject::kMutex);
}

Taken takeLockMutex(pthread_mutex_t* mutex) {
    int result = EBUSY;
#if defined(__GLIBC__)
    // Retrying costs no system call. The word is read before each try so waiting takers do not take its
    // cache line from the holder. trylock is kept off a mutex made unusable, which it would leave locked by
    // the caller.
    const std::atomic_ref<int> word(mutex->__data.__lock);
    const std::atomic_ref<int> owner(mutex->__data.__owner);
    int pause = 1;
    for (int spent = 0; spent < kSpinBudget; spent += pause, pause = std::min(2 * pause, kLongestPause)) {
        const int seen = word.load(std::memory_order_relaxed);
        if ((seen & FUTEX_OWNER_DIED) != 0 || owner.load(std::memory_order_relaxed) == kNotRecoverableOwner) {
            break;  // the holder is gone, or the mutex is unusable: the wait below says so at once
        }
        if (seen == 0) {
            result = pthread_mutex_trylock(mutex);
            if (result != EBUSY) {
                break;
            }
        }
        pauseBriefly(pause);
    }
#endif
    if (result == EBUSY) {
        result = pthread_mutex_lock(mutex);
    }
    if (result == EOWNERDEAD) {
        // Whatever the dead holder left half done is repaired by the caller, who holds the lock now.
        pthread_mutex_consistent(mutex);
        return Taken::heldAfterDeadHolder;
    }
    return result == 0 ? Taken::held : Taken::failed;
}

}  // namespace sonaux
