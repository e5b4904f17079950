#pragma once
// The latch-after choices that the relay module and the curtain motor controller share, with the byte
// each writes to the module (in units of 20 ms; 0 = don't latch).
#include <array>

namespace kestal::radio {

struct LatchAfterChoice {
    const char* text;
    int byte;
};

inline constexpr std::array<LatchAfterChoice, 9> kLatchAfterChoices = {{
    {"Don't Latch", 0},
    {"0.2 S", 10},
    {"0.5 S", 25},
    {"1.0 S", 50},
    {"1.5 S", 75},
    {"2 S", 100},
    {"3 S", 150},
    {"4 S", 200},
    {"5 S", 250},
}};

}  // namespace kestal::radio
