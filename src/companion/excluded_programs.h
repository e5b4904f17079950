#pragma once

#include <string_view>

#include "platform/byte_view.h"

namespace sonaux {

// The listener side's list of programs whose streams are never linked: NUL-terminated names, ended by an
// empty one. A name that runs past the end of the list is not part of it.
bool isExcludedProgram(ByteView list, std::string_view fileName);

// The executable file name kept in a process record; empty when the record's path or offset is out of range.
std::string_view processFileName(ByteView processRecord);

}  // namespace sonaux
