/*
 * Turns numeric error codes into text for people. Each function looks for a known text first and
 * falls back to hexCode, so the result is not empty even for an unknown code and still shows the
 * number.
 */
#include "error_texts.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

namespace sonaux {
namespace {

std::string hexCode(const char* prefix, uint32_t code) {
    char text[32];
    // Pads to eight digits: prefix "Err." and code 5 give "Err.0x00000005".
    std::snprintf(text, sizeof text, "%s0x%08X", prefix, code);
    return text;
}

constexpr std::array<std::pair<uint32_t, std::string_view>, 16> kWaveTexts{{
    {1, "The sound device reported an unknown failure."},
    {2, "The sound device number is out of range."},
    {3, "The sound driver is not enabled."},
    {4, "The sound device is already in use."},
    {5, "The sound device handle is not valid."},
    {6, "No sound driver is installed."},
    {7, "Not enough memory for the sound device."},
    {8, "The sound device does not support this function."},
    {9, "The error number is not known to the sound system."},
    {10, "A flag passed to the sound device is not valid."},
    {11, "A parameter passed to the sound device is not valid."},
    {12, "The sound device is busy with another thread."},
    {32, "The sound device does not support this wave format."},
    {33, "The sound device is still playing."},
    {34, "The wave buffer has not been prepared."},
    {35, "The sound device can only be opened synchronously."},
}};

}  // namespace

std::string describeSystemError(uint32_t code) {
    // The code is an errno value; there is no second source of texts on this platform.
    if (code <= 4095) {
        // Returns null for a number without a text, which leads to the hex form. Larger codes skip
        // the call, which also keeps the cast to int from going negative. Code 0 counts as known
        // and has a text of its own.
        if (const char* text = strerrordesc_np(static_cast<int>(code)); text != nullptr) {
            // Cuts the text to at most 255 characters.
            return std::string(text).substr(0, 255);
        }
    }
    return hexCode("Err.", code);
}

std::string describeMultimediaError(uint32_t code) {
    // The table has gaps, so code 20 passes through here and the switch and becomes
    // "MmErr.0x00000014"; so does 0, as "MmErr.0x00000000".
    for (const auto& [known, text] : kWaveTexts) {
        if (known == code) {
            return std::string(text);
        }
    }
    switch (code) {
        case 165:
            return "JOYERR_PARMS";
        case 166:
            return "JOYERR_NOCANDO";
        case 167:
            return "JOYERR_UNPLUGGED";
        default:
            return hexCode("MmErr.", code);
    }
}

}  // namespace sonaux
