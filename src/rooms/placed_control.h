#pragma once
// Names a control and places it at a designed position given in twips.
#include "common/twips.h"

#include <QString>
#include <QWidget>

namespace kestal::rooms {

template <class W>
W* placed(W* control, const QString& name, int left, int top, int width, int height) {
    control->setObjectName(name);
    control->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                         twipsToPixels(height));
    return control;
}

}  // namespace kestal::rooms
