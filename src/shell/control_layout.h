#pragma once
// The designed place of one control of a window that resizes itself in proportion, and its place
// scaled to a new window size. Lengths are twips.
#include <QString>

namespace kestal {

struct ControlLayout {
    int Index = -1;  // index within its control array, -1 when the control is not part of one
    QString Name;
    // A property the control does not have (a line has no Left, a button no X1) stays 0.
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int X1 = 0;
    int X2 = 0;
    int Y1 = 0;
    int Y2 = 0;
};

// A control's place after a rescale, not rounded: the screen rounds when it places the control.
struct ControlPlacement {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    double X1 = 0;
    double X2 = 0;
    double Y1 = 0;
    double Y2 = 0;
};

// Horizontal lengths scale by the width ratio, vertical ones by the height ratio, always from the
// designed values, so repeated resizing does not drift.
ControlPlacement scaleControlLayout(const ControlLayout& designed, double widthRatio, double heightRatio);

// A control's name and array index from its object name: "Check1_7" is Check1 with index 7, "Text2"
// is Text2 with index -1.
struct ControlName {
    QString Name;
    int Index = -1;
};
ControlName splitControlName(const QString& objectName);

}  // namespace kestal
