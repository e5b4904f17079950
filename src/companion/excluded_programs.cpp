/*
 * Reads program names from shared records, bounding each scan by the field's size, so a missing
 * NUL ends in no match or an empty name.
 */
#include "excluded_programs.h"

#include <cstring>

#include "exchange_area_layout.h"
#include "platform/ascii.h"

namespace sonaux {

bool isExcludedProgram(ByteView list, std::string_view fileName) {
    if (fileName.empty()) {
        return false;
    }
    const char* text = reinterpret_cast<const char*>(list.data());
    std::size_t offset = 0;
    while (offset < list.size()) {
        const std::size_t length = strnlen(text + offset, list.size() - offset);
        if (length == 0 || offset + length == list.size()) {
            return false;  // the end of the list, or a name without its NUL
        }
        if (equalsIgnoringCase(std::string_view(text + offset, length), fileName)) {
            return true;
        }
        // Steps over the name and its NUL: for "a", "bc" and the empty end, the offsets are 0, 2
        // and 5.
        offset += length + 1;
    }
    return false;
}

std::string_view processFileName(ByteView processRecord) {
    using namespace layout::processRecord;
    const char* path = reinterpret_cast<const char*>(processRecord.at(kPath));
    const std::size_t length = strnlen(path, kPathSize);
    const int32_t start = processRecord.i32(kFileNameOffset);
    // The sign is tested before the cast, which would turn a negative start into a huge one. A
    // start equal to the length passes and gives an empty name.
    if (length == kPathSize || start < 0 || static_cast<std::size_t>(start) > length) {
        return {};
    }
    return std::string_view(path + start, length - static_cast<std::size_t>(start));
}

}  // namespace sonaux
