#include "focus_validation.h"

#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kestal {

bool isFocusMoveWithinWindow(const QEvent* focusEvent) {
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(focusEvent)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
           reason != Qt::MenuBarFocusReason;
}

void FocusKeeper::keep(QWidget* box) {
    refocusing_ = true;
    QPointer<QWidget> target(box);
    QTimer::singleShot(0, this, [this, target] {
        if (target)
            target->setFocus(Qt::OtherFocusReason);
        refocusing_ = false;
    });
}

}  // namespace kestal
