#pragma once
// A window that changes its own size has every control follow in proportion: it records its controls
// once as designed, and after resizing itself asks for all of them to be placed again, scaled by the
// ratio of its new size to the recorded one. One layout is kept at a time; recording another window
// replaces it.
//
// The controls of a window are its named descendant widgets (Qt's internal parts, named "qt_...", child
// windows and the parts a composite control places with its own layout excepted), in the window's own
// order; a control array element is named "Name_index".
// Left, Top, Width and Height are the widget's geometry; a control with the properties X1, X2, Y1 and
// Y2 (a line, such as FormLine) is placed through those end points alone. Lengths are twips
// (common/twips.h); the window's size is its client area, which Qt knows before the window is shown.
#include "control_layout.h"

#include <QList>

class QWidget;

namespace kestal {

inline QList<ControlLayout> gControlLayouts;
// The window's client height and width when it was recorded (twips).
inline int gLayoutFormHeight = 0;
inline int gLayoutFormWidth = 0;
// The ratios of the last rescale.
inline double gLayoutHeightRatio = 0;
inline double gLayoutWidthRatio = 0;

// Records every control of the window and the window's size.
void saveFormLayout(const QWidget* window);
// Places every recorded control of the window anew for the window's current size. Does nothing before
// a layout with a size was recorded.
void resizeFormControls(QWidget* window);

}  // namespace kestal
