#pragma once
// The desk's layout and its room's face are worked out as a list of assignments, each one value for
// one property of one element of the desk, named as the desk names its controls ("Command3_2",
// "DBGrid1", the window itself "reception"). The desk applies them in order; each stands on its own,
// and one the element cannot take is skipped without touching the others.
#include "reception_text.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

Q_DECLARE_METATYPE(kestal::ColourNumber)

namespace kestal {

enum class DeskProperty {
    Left,  // twips (double), in the desk's client area
    Top,
    Width,
    Height,
    Visible,       // bool
    Caption,       // QString: window caption, the grid's caption bar, a menu, button or label text
    ToolTip,       // QString
    Picture,       // QString: a picture file named in the graphics folder
    ReleasedLook,  // a picture button shows its released picture from the graphics folder
    OuterWidth,    // twips: the window with its frame
    OuterHeight,
    Sizable,         // bool: whether the user can size the window
    Maximised,       // bool
    FillClientArea,  // the background covers the client area as it is now
    BackColour,      // ColourNumber
    ColumnWidth,     // twips: the room grid's default and first column
    FontName,        // QString
    FontSize,        // points (double)
    Bold,            // bool
    Italic,          // bool
    Underline,       // bool
    StrikeOut,       // bool
    TextColour,      // ColourNumber
};

struct DeskAssignment {
    QString element;
    DeskProperty property;
    QVariant value = {};
    friend bool operator==(const DeskAssignment&, const DeskAssignment&) = default;
};

inline const QString kDeskWindowName = QStringLiteral("reception");

// "Command3_2": element i of a control array.
inline QString deskElement(const char* control, int index) {
    return QStringLiteral("%1_%2").arg(QLatin1String(control)).arg(index);
}

// Whole pixels for a desk length in twips, none when the number is beyond what a window can hold.
std::optional<int> deskPixels(double twips);

}  // namespace kestal
