#include "system_info.h"

#include <pthread.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace sonaux {

uint32_t systemTick() {
    // The steady clock counts from boot here, so every process reads the same value.
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count());
}

namespace {

// Asking the system for the process id costs a system call on every message; the id only changes in
// a child made by fork, where it is asked again.
std::atomic<pid_t> cachedProcessId{0};

void forgetProcessIdInChild() {
    cachedProcessId.store(0, std::memory_order_relaxed);
}

}  // namespace

int32_t currentProcessId() {
    pid_t id = cachedProcessId.load(std::memory_order_relaxed);
    if (id == 0) {
        static std::once_flag forgetAtFork;
        std::call_once(forgetAtFork, [] { pthread_atfork(nullptr, nullptr, &forgetProcessIdInChild); });
        id = ::getpid();
        cachedProcessId.store(id, std::memory_order_relaxed);
    }
    return static_cast<int32_t>(id);
}

int executablePath(char* out, std::size_t capacity) {
    if (capacity == 0) {
        return EINVAL;
    }
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length < 0) {
        out[0] = '\0';
        return errno;
    }
    const std::size_t kept = std::min(static_cast<std::size_t>(length), capacity - 1);
    std::memcpy(out, buffer, kept);
    out[kept] = '\0';
    return 0;
}

int querySystemVersion(SystemVersion& version) {
    utsname names{};
    if (::uname(&names) != 0) {
        return errno;
    }
    version.release = names.release;
    std::sscanf(names.release, "%u.%u.%u", &version.major, &version.minor, &version.patch);
    return 0;
}

}  // namespace sonaux
