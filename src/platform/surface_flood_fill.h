#pragma once
// The surface flood fill of the drawing tools: the connected area of one colour around a seed takes a
// new colour, spreading to the four neighbours of each pixel.
#include <QImage>

namespace kestal {

// Fills the area of the seed's colour that holds the seed with `colour`. A seed outside the image fills
// nothing. Returns the number of pixels changed.
int surfaceFloodFill(QImage& image, QPoint seed, QRgb colour);

}  // namespace kestal
