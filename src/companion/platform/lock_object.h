#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>

namespace sonaux {

// A machine-wide lock lives in a small named object of its own: one robust, process-shared mutex. Taking
// and releasing it costs no system call while nobody waits, and when its holder dies the system hands it
// to the next taker, who is told so. The creator lays the object out before anyone else can open its name.
namespace lockObject {
inline constexpr std::size_t kSize = 128;
inline constexpr std::size_t kMark = 0;             // uint32: kMarkValue once laid out
inline constexpr std::size_t kKind = 4;             // uint32: the LockKind
inline constexpr std::size_t kMutex = 64;           // a pthread_mutex_t on a cache line of its own
inline constexpr uint32_t kMarkValue = 0x4B4C5853;  // "SXLK"
static_assert(kMutex + sizeof(pthread_mutex_t) <= kSize);
}  // namespace lockObject

// `recursive`: the holding thread may take it again. `single`: one hold at a time, as a semaphore of one.
enum class LockKind : uint32_t { recursive = 1, single = 2 };

// Lays a zero-filled object of lockObject::kSize bytes out as a lock of `kind`; 0 or an errno value.
int layOutLockObject(unsigned char* object, LockKind kind);
// Lays out a new lock object file of lockObject::kSize bytes (open as `fd`); 0 or an errno value.
int layOutLockFile(int fd, LockKind kind);
// 0 when the lock object file open as `fd` is laid out as a lock of `kind`, else EBADMSG (or an errno
// value).
int lockFileUsable(int fd, LockKind kind);
// The object's mutex, or nullptr when the object was not laid out as a lock of `kind`.
pthread_mutex_t* lockObjectMutex(unsigned char* object, LockKind kind);

enum class Taken {
    held,
    heldAfterDeadHolder,  // the previous holder died holding it; the mutex is usable again
    failed,               // not held (a mutex made unusable by a taker that broke the rules)
};

// Waits for the mutex without a time-out. A holder keeps it for well under a microsecond, so a taker first
// looks again and again, less and less often, for it to be free before it asks the system to wait.
Taken takeLockMutex(pthread_mutex_t* mutex);

}  // namespace sonaux
