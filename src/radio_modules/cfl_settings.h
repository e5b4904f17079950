#pragma once
// The compact-fluorescent byte of a wireless dimmer module: warm-up time, Smart Start and the support
// as a whole, in one byte of module memory.
#include <QString>

namespace kestal::radio {

inline constexpr int kCflAddress = 25;
inline constexpr int kCflSliderMin = 1;
inline constexpr int kCflSliderMax = 63;

// The slider runs upside down: 1 at the top is the longest warm-up.
int cflWarmUp(int sliderValue);
// Whole seconds of warm-up the module takes for the slider's setting.
int cflSeconds(int sliderValue);
// The seconds as the window writes them: one leading blank.
QString cflSecondsText(int sliderValue);
int cflByte(int sliderValue, bool smartStart, bool support);

}  // namespace kestal::radio
