/*
 * Turns the slider position into warm-up units, seconds and the memory byte.
 */
#include "cfl_settings.h"

namespace kestal::radio {

int cflWarmUp(int sliderValue) {
    return 64 - sliderValue;
}

int cflSeconds(int sliderValue) {
    // Integer arithmetic: w × 1.2 rounded down without floating-point surprises.
    return cflWarmUp(sliderValue) * 12 / 10;
}

QString cflSecondsText(int sliderValue) {
    return QLatin1Char(' ') + QString::number(cflSeconds(sliderValue));
}

// Units of 1 to 63 leave the bits for 64 and 128 free: slider 1 with both flags gives 63 + 64 +
// 128 = 255.
int cflByte(int sliderValue, bool smartStart, bool support) {
    return cflWarmUp(sliderValue) + (smartStart ? 64 : 0) + (support ? 128 : 0);
}

}  // namespace kestal::radio
