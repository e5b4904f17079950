// Makes one chosen sync (fsync, fdatasync), close or rename of a file in a given folder, or of the folder,
// fail with a chosen error, as a network share, a quota or a failing disk refuses it, while every other
// call goes on to the system. A refused rename leaves both names as they were. Only files whose name holds a
// given part count, when one is given. A test program linked with this library sets the rule through the
// functions below (failing_sync.h); a program started by a test takes it preloaded (LD_PRELOAD) with the rule
// in the environment variable KESTAL_FAILING_SYNC,
// "<sync|close|rename>:<n>:<error number>:<name part>:<folder>".
#include <dlfcn.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

enum Call { kSync = 0, kClose = 1, kRename = 2 };

struct Rule {
    int call = kSync;
    int nth = 0;
    int error = 0;
    char folder[PATH_MAX] = {};
    char namePart[NAME_MAX + 1] = {};
    int seen = 0;
    int failed = 0;
};

std::atomic<bool> armed{false};
std::mutex ruleLock;
Rule rule;

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using DescriptorCall = int (*)(int);

DescriptorCall realClose() {
    static const DescriptorCall call = next<DescriptorCall>("close");
    return call;
}

DescriptorCall realFsync() {
    static const DescriptorCall call = next<DescriptorCall>("fsync");
    return call;
}

using RenameCall = int (*)(const char*, const char*);

RenameCall realRename() {
    static const RenameCall call = next<RenameCall>("rename");
    return call;
}

DescriptorCall realFdatasync() {
    static const DescriptorCall call = next<DescriptorCall>("fdatasync");
    return call;
}

// Whether the descriptor is the folder itself or a file directly in it (not in a folder of its own)
// whose name holds `namePart`.
bool isIn(int descriptor, const char* folder, const char* namePart) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char path[PATH_MAX];
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length < 0)
        return false;
    path[length] = '\0';
    const size_t folderLength = std::strlen(folder);
    if (std::strncmp(path, folder, folderLength) != 0)
        return false;
    const char* rest = path + folderLength;
    // No file's name holds "/": as the name part it picks the folder itself alone.
    if (*rest == '\0')
        return namePart[0] == '\0' || std::strcmp(namePart, "/") == 0;
    return *rest == '/' && !std::strchr(rest + 1, '/') && std::strstr(rest + 1, namePart);
}

// Whether `path` names a file directly in `folder` whose name holds `namePart`.
bool namesFileIn(const char* path, const char* folder, const char* namePart) {
    const char* slash = std::strrchr(path, '/');
    char parent[PATH_MAX];
    std::snprintf(parent, sizeof parent, "%.*s", slash ? int(slash - path) : 1, slash ? path : ".");
    char resolved[PATH_MAX];
    if (!realpath(parent[0] ? parent : "/", resolved))
        return false;
    return std::strcmp(resolved, folder) == 0 && std::strstr(slash ? slash + 1 : path, namePart);
}

// Whether the call meets the rule, counted as seen; the rule's lock is held.
bool matches(Call call, int descriptor, const char* path) {
    if (rule.call != call)
        return false;
    return path ? namesFileIn(path, rule.folder, rule.namePart)
                : isIn(descriptor, rule.folder, rule.namePart);
}

// The error this call fails with, or 0 when it goes on to the system.
int verdict(Call call, int descriptor, const char* path = nullptr) {
    if (!armed.load(std::memory_order_acquire))
        return 0;
    const int saved = errno;
    const std::lock_guard<std::mutex> hold(ruleLock);
    int error = 0;
    if (matches(call, descriptor, path) && ++rule.seen == rule.nth) {
        ++rule.failed;
        error = rule.error;
    }
    errno = saved;
    return error;
}

void arm(int call, int nth, int error, const char* namePart, const char* folder) {
    const std::lock_guard<std::mutex> hold(ruleLock);
    rule = Rule{};
    rule.call = call;
    rule.nth = nth;
    rule.error = error;
    std::snprintf(rule.folder, sizeof rule.folder, "%s", folder);
    std::snprintf(rule.namePart, sizeof rule.namePart, "%s", namePart);
    armed.store(true, std::memory_order_release);
}

__attribute__((constructor)) void armFromEnvironment() {
    const char* text = std::getenv("KESTAL_FAILING_SYNC");
    if (!text)
        return;
    // Five fields; the last, the folder, runs to the end.
    const char* fields[5] = {text};
    for (int i = 1; i < 5; ++i) {
        const char* colon = std::strchr(fields[i - 1], ':');
        if (!colon)
            return;
        fields[i] = colon + 1;
    }
    char namePart[NAME_MAX + 1] = {};
    std::snprintf(namePart, sizeof namePart, "%.*s", int(fields[4] - fields[3] - 1), fields[3]);
    const Call call = std::strncmp(text, "close:", 6) == 0    ? kClose
                      : std::strncmp(text, "rename:", 7) == 0 ? kRename
                                                              : kSync;
    arm(call, std::atoi(fields[1]), std::atoi(fields[2]), namePart, fields[4]);
}

}  // namespace

extern "C" {

int fsync(int descriptor) {
    if (const int error = verdict(kSync, descriptor)) {
        errno = error;
        return -1;
    }
    return realFsync()(descriptor);
}

int fdatasync(int descriptor) {
    if (const int error = verdict(kSync, descriptor)) {
        errno = error;
        return -1;
    }
    return realFdatasync()(descriptor);
}

// The descriptor is closed all the same, as the system closes it when it reports an error.
int close(int descriptor) {
    const int error = verdict(kClose, descriptor);
    const int result = realClose()(descriptor);
    if (error) {
        errno = error;
        return -1;
    }
    return result;
}

// The rename is judged by the name the file had.
int rename(const char* from, const char* to) {
    if (const int error = verdict(kRename, -1, from)) {
        errno = error;
        return -1;
    }
    return realRename()(from, to);
}

void kestalFailingSyncArm(int call, int nth, int error, const char* namePart, const char* folder) {
    arm(call, nth, error, namePart, folder);
}

void kestalFailingSyncDisarm() {
    armed.store(false, std::memory_order_release);
}

int kestalFailingSyncSeen() {
    const std::lock_guard<std::mutex> hold(ruleLock);
    return rule.seen;
}

int kestalFailingSyncFailed() {
    const std::lock_guard<std::mutex> hold(ruleLock);
    return rule.failed;
}

const char* kestalFailingSyncLibrary() {
    static char path[PATH_MAX] = {};
    Dl_info info{};
    if (!path[0] && dladdr(reinterpret_cast<void*>(&kestalFailingSyncLibrary), &info) && info.dli_fname)
        std::snprintf(path, sizeof path, "%s", info.dli_fname);
    return path;
}

}  // extern "C"
