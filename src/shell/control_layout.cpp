/*
 * Scales a control's designed place to a new window size and splits object names into a name and
 * an array index.
 */
#include "control_layout.h"

#include <algorithm>

namespace kestal {

ControlPlacement scaleControlLayout(const ControlLayout& designed, double widthRatio, double heightRatio) {
    ControlPlacement placed;
    placed.Left = designed.Left * widthRatio;
    placed.Width = designed.Width * widthRatio;
    placed.Height = designed.Height * heightRatio;
    placed.Top = designed.Top * heightRatio;
    placed.X1 = designed.X1 * widthRatio;
    placed.X2 = designed.X2 * widthRatio;
    placed.Y1 = designed.Y1 * heightRatio;
    placed.Y2 = designed.Y2 * heightRatio;
    return placed;
}

ControlName splitControlName(const QString& objectName) {
    const qsizetype underscore = objectName.lastIndexOf(u'_');
    if (underscore > 0 && underscore + 1 < objectName.size()) {
        bool ok = false;
        const int index = objectName.sliced(underscore + 1).toInt(&ok);
        // toInt() also accepts a sign, so "Line_+3" needs this test to stay a whole name. A number
        // too large for an int fails on ok instead, and "_5" or "Check_" never get this far.
        const bool digitsOnly = std::all_of(objectName.cbegin() + underscore + 1, objectName.cend(),
                                            [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (ok && digitsOnly)
            return {objectName.left(underscore), index};
    }
    return {objectName, -1};
}

}  // namespace kestal
