/*
 * Returns the focus to a box whose text was refused and drops mouse clicks meanwhile. keep()
 * records the box, filters the application's events and queues a zero-delay timer that sets the
 * focus and removes the filter. The refusal outlasts the timer until the text changes, so
 * recheck() can stop an action without repeating the check.
 */
#include "focus_validation.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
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
    // A box refused again unedited keeps its one connection; a different box first drops the old
    // one, whose edits would otherwise clear the new refusal.
    if (box != refusedBox_) {
        forgetRefusal();
        refusedBox_ = box;
        // Any edit, by the user or by a row shown, makes the box worth checking again.
        if (auto* line = qobject_cast<QLineEdit*>(box))
            editedConnection_ = connect(line, &QLineEdit::textChanged, this, [this] { forgetRefusal(); });
        else if (auto* combo = qobject_cast<QComboBox*>(box))
            editedConnection_ =
                connect(combo, &QComboBox::currentTextChanged, this, [this] { forgetRefusal(); });
    }
    if (!filtering_) {
        qApp->installEventFilter(this);
        filtering_ = true;
    }
    // The box may be destroyed before the timer fires; the guarded pointer is then null and only
    // the clean-up runs.
    QPointer<QWidget> target(box);
    QTimer::singleShot(0, this, [this, target] {
        if (target)
            target->setFocus(Qt::OtherFocusReason);
        // Cleared after setFocus(), so handlers of the focus events it causes still see
        // isRefocusing() as true.
        refocusing_ = false;
        if (filtering_) {
            qApp->removeEventFilter(this);
            filtering_ = false;
        }
    });
}

bool FocusKeeper::isStillRefused(const QWidget* box) const {
    return box && box == refusedBox_;
}

bool FocusKeeper::recheck(QWidget* box, const std::function<bool()>& check) {
    if (isStillRefused(box)) {
        box->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return check();
}

bool FocusKeeper::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            break;
        default:
            return false;
    }
    // The press that moved the focus out of the refused box, and its release, go nowhere in that
    // window; the box itself may still be clicked.
    const auto* widget = qobject_cast<QWidget*>(watched);
    const QWidget* box = refusedBox_;
    return widget && box && widget->window() == box->window() && widget != box && !box->isAncestorOf(widget);
}

void FocusKeeper::forgetRefusal() {
    QObject::disconnect(editedConnection_);
    refusedBox_ = nullptr;
}

}  // namespace kestal
