#pragma once
// Places a control by its design geometry in twips, scaled as every window's lengths are.
#include "common/twips.h"

#include <QWidget>

namespace kestal {

inline void placeInTwips(QWidget* control, double left, double top, double width, double height) {
    control->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                         twipsToPixels(height));
}

}  // namespace kestal
