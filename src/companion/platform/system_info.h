#pragma once

#include <cstdint>
#include <string>

namespace sonaux {

// Milliseconds since boot: one clock for every process on the machine; wraps after about 49 days.
uint32_t systemTick();
using TickSource = uint32_t (*)();

// Asked of the system once per process (again in a child made by fork).
int32_t currentProcessId();

// The full path of this process's executable, cut to `capacity` - 1 bytes; 0 or an errno value.
int executablePath(char* out, std::size_t capacity);

struct SystemVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;
    std::string release;
};
int querySystemVersion(SystemVersion& version);

}  // namespace sonaux
