/*
 * Records where a window's controls sit and later moves and sizes them in proportion to the
 * window. saveFormLayout() has to run first, at the size the layout was made for.
 * resizeFormControls() scales the recorded places, not the present ones, so rounding does not add
 * up over many resizes. The records are shared globals for one window at a time: saving a second
 * window replaces those of the first.
 */
#include "form_layout.h"

#include "common/number_text.h"
#include "common/twips.h"

#include <algorithm>
#include <iterator>

#include <QLayout>
#include <QVariant>
#include <QWidget>

namespace kestal {

namespace {

constexpr const char* kEndPoints[] = {"X1", "X2", "Y1", "Y2"};

// A part of a composite control that places its parts with a layout belongs to that layout.
bool isPlacedByLayout(const QWidget* child) {
    const QWidget* parent = child->parentWidget();
    return parent && parent->layout() && parent->layout()->indexOf(child) >= 0;
}

QList<QWidget*> controlsOf(const QWidget* window) {
    QList<QWidget*> controls;
    // The search goes through all levels. A nested control's geometry is relative to its parent,
    // so the same ratios fit at every depth. Unnamed controls are left out because records are
    // matched by name, and child windows because they have their own place on the screen.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        const QString name = child->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && !child->isWindow() &&
            !isPlacedByLayout(child))
            controls.append(child);
    }
    return controls;
}

bool hasProperty(const QWidget* control, const char* name) {
    // Properties added at run time with setProperty() are not in the meta-object, so both places
    // are searched.
    return control->metaObject()->indexOfProperty(name) >= 0 ||
           control->dynamicPropertyNames().contains(QByteArray(name));
}

bool hasEndPoints(const QWidget* control) {
    return std::all_of(std::begin(kEndPoints), std::end(kEndPoints),
                       [control](const char* name) { return hasProperty(control, name); });
}

// An end point as recorded: the property's value in whole twips, or the field left as it was.
void readEndPoint(const QWidget* control, const char* name, int& field) {
    bool ok = false;
    const double value = control->property(name).toDouble(&ok);
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    if (ok)
        field = static_cast<int>(roundHalfEven(value));
}

ControlLayout recordOf(const QWidget* control) {
    const ControlName name = splitControlName(control->objectName());
    ControlLayout record;
    record.Name = name.Name;
    record.Index = name.Index;
    // A record holds either end points or a rectangle. place() makes the same test, so it uses the
    // half that was filled here.
    if (hasEndPoints(control)) {
        readEndPoint(control, "X1", record.X1);
        readEndPoint(control, "X2", record.X2);
        readEndPoint(control, "Y1", record.Y1);
        readEndPoint(control, "Y2", record.Y2);
    } else {
        const QRect geometry = control->geometry();
        record.Left = pixelsToTwips(geometry.x());
        record.Top = pixelsToTwips(geometry.y());
        record.Width = pixelsToTwips(geometry.width());
        record.Height = pixelsToTwips(geometry.height());
    }
    return record;
}

void place(QWidget* control, const ControlPlacement& placed) {
    if (hasEndPoints(control)) {
        control->setProperty("X1", placed.X1);
        control->setProperty("X2", placed.X2);
        control->setProperty("Y1", placed.Y1);
        control->setProperty("Y2", placed.Y2);
        return;
    }
    control->setGeometry(twipsToPixels(placed.Left), twipsToPixels(placed.Top), twipsToPixels(placed.Width),
                         twipsToPixels(placed.Height));
}

}  // namespace

void saveFormLayout(const QWidget* window) {
    gControlLayouts.clear();
    for (const QWidget* control : controlsOf(window))
        gControlLayouts.append(recordOf(control));
    gLayoutFormHeight = pixelsToTwips(window->height());
    gLayoutFormWidth = pixelsToTwips(window->width());
}

void resizeFormControls(QWidget* window) {
    // Without a recorded size every ratio would be infinite and every control would collapse.
    if (gLayoutFormHeight <= 0 || gLayoutFormWidth <= 0)
        return;
    // The cast keeps the fraction: from 6000 to 9000 twips the ratio is 1.5, where integer
    // division would give 1.
    gLayoutHeightRatio = static_cast<double>(pixelsToTwips(window->height())) / gLayoutFormHeight;
    gLayoutWidthRatio = static_cast<double>(pixelsToTwips(window->width())) / gLayoutFormWidth;
    const QList<QWidget*> controls = controlsOf(window);
    for (const ControlLayout& record : std::as_const(gControlLayouts)) {
        for (QWidget* control : controls) {
            const ControlName name = splitControlName(control->objectName());
            // Name and index must both match, as the controls of an array share the name. A
            // control without a record stays where it is, and a record without a control has no
            // effect.
            if (name.Name == record.Name && name.Index == record.Index)
                place(control, scaleControlLayout(record, gLayoutWidthRatio, gLayoutHeightRatio));
        }
    }
}

}  // namespace kestal
