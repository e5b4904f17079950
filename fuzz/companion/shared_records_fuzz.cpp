// Records other processes write into the shared area: an excluded-program list and a process record of
// any content are read without going past their bounds.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "exchange_area_layout.h"
#include "excluded_programs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sonaux::layout;
    std::vector<unsigned char> list(area::kExcludedProgramsSize);
    std::vector<unsigned char> record(kTables[kProcessTable].entrySize);
    std::memcpy(list.data(), data, std::min(size, list.size()));
    if (size > list.size()) {
        std::memcpy(record.data(), data + list.size(), std::min(size - list.size(), record.size()));
    }
    const sonaux::ByteView process(record.data(), record.size());
    const std::string_view name = sonaux::processFileName(process);
    sonaux::isExcludedProgram(sonaux::ByteView(list.data(), list.size()), name);
    sonaux::isExcludedProgram(sonaux::ByteView(list.data(), list.size()), "player.exe");
    return 0;
}
