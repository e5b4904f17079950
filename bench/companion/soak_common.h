#pragma once

// What the soak's two runs share: how a message names its producer and number, the data patterns, and
// child processes that answer commands over two pipes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "exchange_area_layout.h"
#include "wave_message.h"

namespace sonaux::soak {

inline constexpr std::size_t kProducerIndex = test::kMessageNumber + 4;  // copied, never read by the library
inline constexpr uint16_t kWantsDirection1 = layout::listenerRecord::kWantsDirection0 << 1;

// Data of a message: its producer and number, then a pattern that depends on the number's parity.
struct Patterns {
    explicit Patterns(uint32_t longest)
        : byParity{test::numberedData(0, longest), test::numberedData(1, longest)} {}
    std::vector<unsigned char> byParity[2];
};

inline void stamp(unsigned char* data, uint32_t producer, uint32_t number) {
    std::memcpy(data, &number, 4);
    std::memcpy(data + 4, &producer, 4);
}

// Whether `data` is the whole data of that producer's message of that length.
inline bool whole(const Patterns& patterns, const unsigned char* data, std::size_t size, uint32_t length,
                  uint32_t producer, uint32_t number) {
    uint32_t stamped[2] = {};
    if (size >= 8) {
        std::memcpy(stamped, data, 8);
    }
    return size == length && length >= 8 && stamped[0] == number && stamped[1] == producer &&
           std::memcmp(data + 8, patterns.byParity[number % 2].data() + 8, length - 8) == 0;
}

inline bool writeByte(int fd, char byte) {
    return ::write(fd, &byte, 1) == 1;
}
inline char readByte(int fd) {
    char byte = 0;
    return ::read(fd, &byte, 1) == 1 ? byte : '\0';
}

// A child process that answers commands over two pipes.
struct Child {
    pid_t pid = -1;
    int commands = -1;
    int replies = -1;
};

// Forks a child that runs `run` (commands, replies) and ends with its result. With `alone`, the child
// first closes every descriptor it inherited but its pipes and the standard ones, so that a child that is
// killed leaves no pipe end open in its siblings.
template <typename Run>
Child startChild(Run run, bool alone = false) {
    int commands[2];
    int replies[2];
    if (::pipe(commands) != 0 || ::pipe(replies) != 0) {
        std::exit(2);
    }
    Child child;
    child.pid = ::fork();
    if (child.pid == 0) {
        ::close(commands[1]);
        ::close(replies[0]);
        if (alone) {
            for (int fd = 3; fd < 4096; ++fd) {
                if (fd != commands[0] && fd != replies[1]) {
                    ::close(fd);
                }
            }
        }
        ::_exit(run(commands[0], replies[1]));
    }
    ::close(commands[0]);
    ::close(replies[1]);
    child.commands = commands[1];
    child.replies = replies[0];
    return child;
}

}  // namespace sonaux::soak
