#include "line_chosen_again.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace kestal {

namespace {

// A key that picks a line of a list: one that moves through it, takes the line it is on, or searches
// it by its text. Tab, Escape, function keys and modifiers on their own pick nothing.
bool choosesLine(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Select:
            return true;
        default:
            break;
    }
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint() &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

}  // namespace

LineChosenAgain::LineChosenAgain(QAbstractItemView* view, std::function<void(int line)> chosen, Lines lines)
    : QObject(view), view_(view), viewport_(view->viewport()), chosen_(std::move(chosen)), lines_(lines) {
    viewport_->installEventFilter(this);
    view->installEventFilter(this);
    // The release of a press over the line it went to.
    connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const int line = index.row();
        const bool again = index.isValid() && line == pressedCurrentLine_;
        pressedCurrentLine_ = -1;
        if (index.isValid() && (again || lines_ == Lines::Any))
            chosen_(line);
    });
}

bool LineChosenAgain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched == viewport_) {
        const QModelIndex pressed = view_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        const QModelIndex current = view_->currentIndex();
        pressedCurrentLine_ =
            pressed.isValid() && current.isValid() && pressed.row() == current.row() ? pressed.row() : -1;
    } else if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
               watched == view_) {
        keyEvent(event);
    } else if (event->type() == QEvent::FocusOut && watched == view_) {
        pressedKey_ = 0;
    }
    return false;
}

void LineChosenAgain::keyEvent(const QEvent* event) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->isAutoRepeat())
        return;
    if (event->type() == QEvent::KeyPress) {
        pressedKey_ = choosesLine(key) ? key->key() : 0;
        keyPressedOnLine_ = view_->currentIndex().row();
        return;
    }
    if (pressedKey_ == 0 || key->key() != pressedKey_)
        return;
    pressedKey_ = 0;
    // The view has handled the press: the line is where the key left it.
    const int line = view_->currentIndex().isValid() ? view_->currentIndex().row() : -1;
    if (line >= 0 && (lines_ == Lines::Any || line == keyPressedOnLine_))
        chosen_(line);
}

}  // namespace kestal
