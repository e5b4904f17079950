#pragma once
// Window layouts and drawings are designed in twips (1440 to the inch). On screen one logical pixel is
// 15 twips, the 96-dots-per-inch measure the designs were made for; Qt scales logical pixels to the
// screen itself. Where the program's text comes out wider than the design font (a fallback font, a
// larger font setting, a font resolution above the screen's), every length grows by one program-wide
// factor, as dialog units do (common/design_font.h sets it); a factor of 1 is the design itself.
#include "common/number_text.h"

#include <QRect>

namespace kestal {

inline constexpr int kTwipsPerPixel = 15;

namespace detail {
inline double gTwipsScaleFactor = 1.0;
}

// The factor by which the program's text is wider than the design font; never below 1.
inline double twipsScaleFactor() {
    return detail::gTwipsScaleFactor;
}

inline void setTwipsScaleFactor(double factor) {
    detail::gTwipsScaleFactor = factor > 1.0 ? factor : 1.0;
}

// Whole pixels for a length in twips, a half pixel going to the even neighbour.
inline int twipsToPixels(double twips) {
    return static_cast<int>(roundHalfEven(twips * twipsScaleFactor() / kTwipsPerPixel));
}

// A control's place on screen for its place in the design.
inline QRect twipsRect(int left, int top, int width, int height) {
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

// Whole twips of the design for a length in pixels. A twip is finer than a pixel at any factor below
// 15, so twipsToPixels(pixelsToTwips(p)) is p again.
inline int pixelsToTwips(int pixels) {
    return static_cast<int>(roundHalfEven(pixels * kTwipsPerPixel / twipsScaleFactor()));
}

}  // namespace kestal
