#pragma once
// Controls of the remote's windows, named and placed as designed (twips).
#include "common/twips_placement.h"

#include <QString>

namespace kestal {

template <class W>
W* placed(W* control, const QString& name, int left, int top, int width, int height) {
    control->setObjectName(name);
    placeInTwips(control, left, top, width, height);
    return control;
}

}  // namespace kestal
