// A process that loads libsonaux.so with dlopen and runs commands from its standard input, one reply line
// per command, so tests can drive several real processes.
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "companion.h"
#include "exchange_area_layout.h"
#include "listener_fixture.h"
#include "platform/fault_points.h"
#include "platform/lock_object.h"
#include "wave_message.h"

namespace {

using namespace sonaux;

using GetCommArStatusFn = int32_t (*)(void*);
using GetMixChangesFn = int32_t (*)(int32_t, void*);
using MapMessageFn = int32_t (*)(void*, void*, const void*, const void*);
using ReadRegValuesFn = int32_t (*)(void*, uint32_t);
using SetMixChangeFn = void (*)(int32_t, int32_t, int32_t);
using DllMainFn = int32_t (*)(void*, uint32_t, void*);

struct Library {
    void* handle = nullptr;
    GetCommArStatusFn getCommArStatus = nullptr;
    GetMixChangesFn getMixChanges = nullptr;
    MapMessageFn mapMessage = nullptr;
    ReadRegValuesFn readRegValues = nullptr;
    SetMixChangeFn setMixChange = nullptr;
    DllMainFn dllMain = nullptr;

    bool load(const char* path) {
        handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            return false;
        }
        getCommArStatus = reinterpret_cast<GetCommArStatusFn>(dlsym(handle, "GetCommArStatus"));
        getMixChanges = reinterpret_cast<GetMixChangesFn>(dlsym(handle, "GetMixChanges"));
        mapMessage = reinterpret_cast<MapMessageFn>(dlsym(handle, "MapMessage"));
        readRegValues = reinterpret_cast<ReadRegValuesFn>(dlsym(handle, "ReadRegValues"));
        setMixChange = reinterpret_cast<SetMixChangeFn>(dlsym(handle, "SetMixChange"));
        dllMain = reinterpret_cast<DllMainFn>(dlsym(handle, "DllMain"));
        return true;
    }
    void unload() {
        if (handle != nullptr) {
            dlclose(handle);
        }
        *this = Library{};
    }
};

std::string escaped(const char* text, std::size_t limit) {
    std::string out;
    for (std::size_t i = 0; i < limit && text[i] != '\0'; ++i) {
        if (text[i] == '\n') {
            out += "\\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

// "<result> <layout count> <activity> text:<status text>"; unwritten fields keep their fill pattern.
std::string describeStatus(int32_t result, const unsigned char* status) {
    const ByteView record(const_cast<unsigned char*>(status), layout::statusRecord::kSize);
    std::ostringstream reply;
    reply << result << ' ' << record.i32(layout::statusRecord::kLayoutCount) << ' '
          << record.i32(layout::statusRecord::kActivity) << " text:"
          << escaped(reinterpret_cast<const char*>(status + layout::statusRecord::kText),
                     layout::statusRecord::kTextSize);
    return reply.str();
}

std::string devicesText(const unsigned char* status, std::size_t offset) {
    std::string out;
    for (std::size_t i = 0; i < layout::statusRecord::kDeviceSize; i += 2) {
        const unsigned value = status[offset + i] | (status[offset + i + 1] << 8);
        if (value == 0) {
            break;
        }
        if (value < 0x80 && value != ' ' && value != '\\') {
            out += static_cast<char>(value);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04X", value);
            out += code;
        }
    }
    return out;
}

// This process's descriptors of files of the object folder.
std::vector<int> folderDescriptorNumbers(std::vector<std::string>* targets = nullptr) {
    const std::string folder = CompanionSettings::fromEnvironment().objectFolder + "/";
    std::vector<int> numbers;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (error || !target.starts_with(folder)) {
            continue;
        }
        numbers.push_back(std::stoi(entry.path().filename().string()));
        if (targets != nullptr) {
            targets->push_back(target);
        }
    }
    return numbers;
}

// "<open files of the object folder> <of them, large block files whose staging name has gone>", as this
// process's descriptors name them.
std::string folderDescriptors() {
    // A large block's staging name ends with a number after "new", which other objects' do not.
    static const std::regex stagedBlock(" new [0-9]+ \\(deleted\\)$");
    std::vector<std::string> targets;
    folderDescriptorNumbers(&targets);
    const auto blockFiles = std::count_if(targets.begin(), targets.end(), [](const std::string& target) {
        return std::regex_search(target, stagedBlock);
    });
    return std::to_string(targets.size()) + " " + std::to_string(blockFiles);
}

// Reads what a forked child wrote into `channel` until it closes it, and reaps the child.
std::string childReply(int channel, pid_t child, int* exitStatus = nullptr) {
    char buffer[512];
    std::string reply;
    ssize_t got = 0;
    while ((got = read(channel, buffer, sizeof buffer)) > 0) {
        reply.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel);
    waitpid(child, exitStatus, 0);
    return reply;
}

// Holds a lock of the library's object folder directly, as another process of the recorder would.
struct LockHolder {
    std::unique_ptr<Companion> companion;
    MappingPair object;

    std::string hold(const std::string& name, LockKind kind) {
        companion = std::make_unique<Companion>(CompanionSettings::fromEnvironment());
        pthread_mutex_t* mutex = nullptr;
        if (companion->openLockObject(name, kind, object, mutex) != 0 ||
            takeLockMutex(mutex) == Taken::failed) {
            return "failed";
        }
        return "held";
    }
};

// The process ends with SIGKILL at the chosen step of its start-up, or at the next step of a chosen name,
// saying which step that is; or it stops itself with SIGSTOP at the chosen step from now on, and goes on
// where it stopped once it is continued.
int stepsToDie = 0;
std::string stepNameToDie;
int stepsToStop = 0;
void dieAtChosenStep(const char* step) {
    if (stepsToStop > 0) {
        if (--stepsToStop == 0) {
            std::printf("stopped at %s\n", step);
            std::fflush(stdout);
            ::raise(SIGSTOP);
        }
        return;
    }
    if (stepNameToDie.empty() ? --stepsToDie == 0 : stepNameToDie == step) {
        std::printf("killed at %s\n", step);
        std::fflush(stdout);
        ::raise(SIGKILL);
    }
}

// After start-and-die, the message commands go to the companion that started in this process, with the
// hook set.
Companion* started = nullptr;
int32_t startedGetCommArStatus(void* status) {
    return started->getCommArStatus(static_cast<unsigned char*>(status));
}
int32_t startedMapMessage(void* status, void* result, const void* message, const void* data) {
    return started->mapMessage(static_cast<unsigned char*>(status), static_cast<unsigned char*>(result),
                               static_cast<const unsigned char*>(message),
                               static_cast<const unsigned char*>(data));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: sonaux_probe <library> [--defer-load]\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const char* libraryPath = argv[1];
    const bool deferLoad = argc > 2 && std::strcmp(argv[2], "--defer-load") == 0;
    Library library;
    if (!deferLoad && !library.load(libraryPath)) {
        std::printf("load failed: %s\n", dlerror());
        return 1;
    }
    std::printf("ready\n");
    LockHolder lockHolder;
    std::unique_ptr<test::ListenerFixture> listener;

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        unsigned char status[256];
        std::memset(status, 0xAB, sizeof status);
        if (command == "load") {
            // load [path]: the built library, or a copy of it elsewhere
            std::string path;
            words >> path;
            std::printf("%s\n",
                        library.load(path.empty() ? libraryPath : path.c_str()) ? "loaded" : "load failed");
        } else if (command == "unload") {
            library.unload();
            std::printf("unloaded\n");
        } else if (command == "pid") {
            std::printf("%d\n", static_cast<int>(getpid()));
        } else if (command == "status") {
            const int32_t result = library.getCommArStatus(status);
            std::printf("%s\n", describeStatus(result, status).c_str());
        } else if (command == "regvalues") {
            const int32_t result = library.readRegValues(status, 0);
            std::printf("%s in:%s dev:%s\n", describeStatus(result, status).c_str(),
                        devicesText(status, layout::statusRecord::kRealDevIn).c_str(),
                        devicesText(status, layout::statusRecord::kRealDevice).c_str());
        } else if (command == "setmix") {
            int32_t first = 0, second = 0, third = 0;
            words >> first >> second >> third;
            library.setMixChange(first, second, third);
            std::printf("posted\n");
        } else if (command == "getmix") {
            int32_t last = 0;
            words >> last;
            unsigned char records[80];
            std::memset(records, 0xAB, sizeof records);
            const int32_t newest = library.getMixChanges(last, records);
            const ByteView view(records, sizeof records);
            std::printf("%d", newest);
            for (std::size_t i = 0; i < 4; ++i) {
                std::printf(" [%d %d %d %d %d]", view.i32(i * 20), view.i32(i * 20 + 4), view.i32(i * 20 + 8),
                            view.i32(i * 20 + 12), view.i32(i * 20 + 16));
            }
            std::printf("\n");
        } else if (command == "forkcheck") {
            // A child made by fork without exec: its calls must see no registration, and its exit must
            // leave the parent's registration alone.
            int channel[2];
            if (pipe(channel) != 0) {
                std::printf("pipe failed\n");
                continue;
            }
            const pid_t child = fork();
            if (child == 0) {
                close(channel[0]);
                const int32_t result = library.getCommArStatus(status);
                library.setMixChange(7, 7, 7);
                unsigned char records[80];
                const std::string reply = describeStatus(result, status) +
                                          " mix:" + std::to_string(library.getMixChanges(-5, records));
                if (write(channel[1], reply.data(), reply.size()) < 0) {
                    _exit(3);
                }
                close(channel[1]);
                std::exit(0);
            }
            close(channel[1]);
            int childStatus = 0;
            const std::string reply = childReply(channel[0], child, &childStatus);
            std::printf("%s exit:%d\n", reply.c_str(),
                        WIFEXITED(childStatus) ? WEXITSTATUS(childStatus) : -1);
        } else if (command == "forkfiles") {
            // A child made by fork without exec, asked which of the object folder's files it still has
            // open: "parent:<files> <block files> child:<files> <block files>".
            int channel[2];
            if (pipe(channel) != 0) {
                std::printf("pipe failed\n");
                continue;
            }
            const std::string parentFiles = folderDescriptors();
            const pid_t child = fork();
            if (child == 0) {
                close(channel[0]);
                const std::string reply = folderDescriptors();
                _exit(write(channel[1], reply.data(), reply.size()) < 0 ? 3 : 0);
            }
            close(channel[1]);
            const std::string reply = childReply(channel[0], child);
            std::printf("parent:%s child:%s\n", parentFiles.c_str(), reply.c_str());
        } else if (command == "forkregister") {
            // A child made by fork without exec opens files of its own where its parent's library files
            // were, registers afresh and sends an open message, then unloads: "<files> <of them still
            // open> <open message's result>".
            int channel[2];
            if (pipe(channel) != 0) {
                std::printf("pipe failed\n");
                continue;
            }
            const std::vector<int> parentFiles = folderDescriptorNumbers();
            const pid_t child = fork();
            if (child == 0) {
                close(channel[0]);
                const int own = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                for (const int fd : parentFiles) {
                    ::dup2(own, fd);
                }
                library.dllMain(nullptr, 1, nullptr);
                const auto open = test::waveMessage(layout::waveMessage::kOpen, false, 0);
                unsigned char result[12] = {};
                const int32_t opened = library.mapMessage(status, result, open.data(), nullptr);
                library.dllMain(nullptr, 0, nullptr);
                const auto stillOpen = std::count_if(parentFiles.begin(), parentFiles.end(),
                                                     [](int fd) { return ::fcntl(fd, F_GETFD) != -1; });
                const std::string reply = std::to_string(parentFiles.size()) + " " +
                                          std::to_string(stillOpen) + " " + std::to_string(opened);
                _exit(write(channel[1], reply.data(), reply.size()) < 0 ? 3 : 0);
            }
            close(channel[1]);
            std::printf("%s\n", childReply(channel[0], child).c_str());
        } else if (command == "limit-file-size") {
            // limit-file-size <bytes>: this process writes no file past <bytes>, and such a write fails
            // (EFBIG) instead of ending it
            rlim_t bytes = 0;
            words >> bytes;
            const rlimit limit{bytes, bytes};
            std::signal(SIGXFSZ, SIG_IGN);
            std::printf("%s\n", ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? "limited" : "failed");
        } else if (command == "open" || command == "data" || command == "close") {
            // open <direction> | data <slot> <length> [rate align] | close <slot>
            int32_t slot = layout::kEmptySlot;
            int direction = 1;
            uint32_t length = 0;
            uint32_t rate = 44100;
            uint32_t align = 4;
            if (command == "open") {
                words >> direction;
            } else {
                words >> slot;
            }
            if (command == "data") {
                words >> length >> rate >> align;
            }
            const uint32_t kind = command == "open"    ? layout::waveMessage::kOpen
                                  : command == "close" ? layout::waveMessage::kClose
                                                       : 0;
            const auto message =
                test::waveMessage(kind, direction == 0, length, rate, static_cast<uint16_t>(align));
            const auto data = test::waveData(length);
            unsigned char result[12] = {};
            const ByteView view(result, sizeof result);
            view.setI32(layout::streamResult::kStreamSlot, slot);
            view.setU16(layout::streamResult::kCallerValue, 0x1234);
            const int32_t outcome =
                library.mapMessage(status, result, message.data(), length ? data.data() : nullptr);
            std::printf("%d slot:%d flags:%u first:%u second:%u text:%s\n", outcome,
                        view.i32(layout::streamResult::kStreamSlot), view.u16(layout::streamResult::kFlags),
                        view.u16(layout::streamResult::kFirstLimit),
                        view.u16(layout::streamResult::kSecondLimit),
                        escaped(reinterpret_cast<const char*>(status + layout::statusRecord::kText),
                                layout::statusRecord::kTextSize)
                            .c_str());
        } else if (command == "listen") {
            // listen <flags> [program]: the listener side in this process, a listener record and its segment
            unsigned flags = 0;
            std::string program;
            words >> flags >> program;
            listener = std::make_unique<test::ListenerFixture>(
                CompanionSettings::fromEnvironment(),
                test::ListenerFixture::Options{.flags = static_cast<uint16_t>(flags),
                                               .programName = program});
            std::printf("%d\n", listener->index());
        } else if (command == "flood") {
            // flood <slot> <length>: numbered data messages without end, until the process is killed
            int32_t slot = layout::kEmptySlot;
            uint32_t length = 0;
            words >> slot >> length;
            const std::vector<unsigned char> data[2] = {test::numberedData(0, length),
                                                        test::numberedData(1, length)};
            unsigned char result[12] = {};
            const ByteView view(result, sizeof result);
            std::printf("flooding\n");
            for (uint32_t number = 0;; ++number) {
                const auto message = test::numberedMessage(number, length);
                view.setI32(layout::streamResult::kStreamSlot, slot);
                library.mapMessage(status, result, message.data(), data[number % 2].data());
            }
        } else if (command == "hold-main-lock") {
            std::printf("%s\n", lockHolder
                                    .hold(Companion(CompanionSettings::fromEnvironment()).names().mainLock(),
                                          LockKind::recursive)
                                    .c_str());
        } else if (command == "hold-registry-lock") {
            std::printf("%s\n",
                        lockHolder
                            .hold(Companion(CompanionSettings::fromEnvironment()).names().registryLock(),
                                  LockKind::single)
                            .c_str());
        } else if (command == "start-and-die") {
            // start-and-die <step>: the library's start-up in this process, killed at its <step>th step
            words >> stepsToDie;
            faultPoints::setHook(&dieAtChosenStep);
            started = new Companion(CompanionSettings::fromEnvironment());
            started->libraryLoad();
            library.getCommArStatus = &startedGetCommArStatus;
            library.mapMessage = &startedMapMessage;
            std::printf("started %s\n", started->registered() ? "registered" : "unregistered");
        } else if (command == "die-at") {
            // die-at <step name>: after start-and-die, the process is killed at the next step of that name
            std::getline(words >> std::ws, stepNameToDie);
            std::printf("armed\n");
        } else if (command == "stop-at") {
            // stop-at <n>: after start-and-die, the process stops itself at the nth step it passes from now
            // on
            words >> stepsToStop;
            std::printf("armed\n");
        } else if (command == "become") {
            // become <uid> <gid> <group>: the rest of this process runs as another account, a member of
            // <group> (before "load", in a probe started as root)
            uid_t uid = 0;
            gid_t gid = 0;
            gid_t group = 0;
            words >> uid >> gid >> group;
            const bool became = ::setgroups(1, &group) == 0 && ::setresgid(gid, gid, gid) == 0 &&
                                ::setresuid(uid, uid, uid) == 0;
            std::printf("%s\n", became ? "became" : "failed");
        } else if (command == "exit-now") {
            std::printf("exiting\n");
            std::fflush(stdout);
            ::_exit(0);  // as a process that ends without unloading the library
        } else if (command == "flood-report") {
            // flood-report <slot> <length> <first number>: numbered data messages without end, a line
            // "<number> <result>" after each, until the process is killed
            int32_t slot = layout::kEmptySlot;
            uint32_t length = 0;
            uint32_t first = 0;
            words >> slot >> length >> first;
            const std::vector<unsigned char> data[2] = {test::numberedData(0, length),
                                                        test::numberedData(1, length)};
            unsigned char result[12] = {};
            const ByteView view(result, sizeof result);
            for (uint32_t number = first;; ++number) {
                const auto message = test::numberedMessage(number, length);
                view.setI32(layout::streamResult::kStreamSlot, slot);
                const int32_t outcome =
                    library.mapMessage(status, result, message.data(), data[number % 2].data());
                std::printf("%u %d\n", number, outcome);
            }
        } else if (command == "quit") {
            break;
        } else {
            std::printf("unknown command\n");
        }
    }
    return 0;
}
