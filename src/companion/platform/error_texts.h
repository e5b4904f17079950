#pragma once

#include <cstdint>
#include <string>

namespace sonaux {

// The readable text of a system error code (an errno value), or "Err.0x%08X" when the system has none.
std::string describeSystemError(uint32_t code);
// The text of a multimedia (wave) error code from our own small table, the joystick names of 165 to 167,
// or "MmErr.0x%08X".
std::string describeMultimediaError(uint32_t code);

}  // namespace sonaux
