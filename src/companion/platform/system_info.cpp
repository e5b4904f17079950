#include "system_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace sonaux {

uint32_t systemTick() {
    // The steady clock counts from boot here, so every process reads the same value.
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count());
}

int32_t currentProcessId() {
    return static_cast<int32_t>(::getpid());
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
