#pragma once
// Window layouts and drawings are designed in twips (1440 to the inch). On screen one logical pixel is
// 15 twips, the 96-dots-per-inch measure the designs were made for; Qt scales logical pixels to the
// screen itself.
#include "common/number_text.h"

namespace kestal {

inline constexpr int kTwipsPerPixel = 15;

// Whole pixels for a length in twips, a half pixel going to the even neighbour.
inline int twipsToPixels(double twips) {
    return static_cast<int>(roundHalfEven(twips / kTwipsPerPixel));
}

inline int pixelsToTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}

}  // namespace kestal
