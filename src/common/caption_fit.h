#pragma once
// Whether the captions a window shows fit their controls: each caption is measured with its control's
// own font, plus the margins the style draws around it (a check box's indicator, a button's frame).
// The program shows the whole text of a cut caption as the control's tool tip; tests report every cut
// caption (tests/support/clipped_text.h).
#include <QList>
#include <QString>

class QHeaderView;
class QWidget;

namespace kestal {

struct ShownCaption {
    // The control that shows the caption; for a column header, the item view.
    const QWidget* control = nullptr;
    // The text as it is shown: without the markers of access keys, rich text as plain text.
    QString text;
    bool fits = true;
};

// The captions of the window's visible labels, buttons, check boxes, option buttons, frames' titles
// and item views' column headers, in the window's order. Empty texts and pictures are not captions.
QList<ShownCaption> shownCaptions(const QWidget* window);

// The name a report gives the control: its objectName, or its class within its parent's name.
QString controlName(const QWidget* control);

// Gives every control of the window whose caption is cut a tool tip that starts with the whole text
// (followed by the tool tip it had). Nothing is elided: a number or a unit is never shortened.
void showCutCaptionsAsToolTips(QWidget* window);

// From now on each window that is shown or resized shows its cut captions as tool tips.
void keepCutCaptionsReadable();

// Widens every column of the header that is narrower than its caption.
void fitHeaderCaptions(QHeaderView* header);

// For a control whose design leaves its caption longer than the control even in the design font: the
// caption may be cut, and the control's tool tip shows the whole text.
void allowCutCaption(QWidget* control);
bool isCutCaptionAllowed(const QWidget* control);

}  // namespace kestal
