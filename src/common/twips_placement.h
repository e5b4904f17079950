#pragma once
// Places a control by its design geometry in twips, scaled as every window's lengths are.
#include "common/twips.h"

#include <QString>
#include <QWidget>

namespace kestal {

inline void placeInTwips(QWidget* control, double left, double top, double width, double height) {
    control->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                         twipsToPixels(height));
}

// Names a control and places it by its design geometry; returns it, so a control is made in one line.
template <class W>
W* placed(W* control, const QString& name, double left, double top, double width, double height) {
    control->setObjectName(name);
    placeInTwips(control, left, top, width, height);
    return control;
}

}  // namespace kestal
