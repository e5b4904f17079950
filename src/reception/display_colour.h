#pragma once
// The colour a colour number stands for on this desktop: a plain colour as it is, a system display
// colour from the application's palette.
#include "reception_text.h"

#include <QColor>

namespace kestal {

// An invalid QColor for a system colour number the desktop has no counterpart of.
QColor displayColour(const ColourNumber& colour);

}  // namespace kestal
