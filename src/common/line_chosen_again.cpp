#include "line_chosen_again.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <utility>

namespace kestal {

namespace {

enum class KeyChoice { None, Moves, Takes };

// What a key pressed on a list does to its choice: it moves through the list (arrows, paging, a letter
// that searches it by its text), takes the line it is on (Space, Return), or picks nothing (Tab,
// Escape, function keys and modifiers on their own).
KeyChoice keyChoice(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return KeyChoice::Moves;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Select:
            return KeyChoice::Takes;
        default:
            break;
    }
    const QString text = event->text();
    const bool searches = !text.isEmpty() && text.at(0).isPrint() &&
                          !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    return searches ? KeyChoice::Moves : KeyChoice::None;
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
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) &&
        watched == viewport_) {
        mouseEvent(static_cast<const QMouseEvent*>(event));
    } else if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
               watched == view_) {
        keyEvent(event);
    } else if (event->type() == QEvent::FocusOut && watched == view_) {
        pressedKey_ = 0;
    }
    return false;
}

void LineChosenAgain::mouseEvent(const QMouseEvent* mouse) {
    // Seen before the view takes the event.
    const QModelIndex at = view_->indexAt(mouse->position().toPoint());
    const int current = view_->currentIndex().isValid() ? view_->currentIndex().row() : -1;
    if (mouse->type() == QEvent::MouseButtonPress) {
        pressedLine_ = at.isValid() ? at.row() : -1;
        pressedCurrentLine_ = pressedLine_ >= 0 && pressedLine_ == current ? pressedLine_ : -1;
        lineBeforePress_ = current;
        return;
    }
    const std::optional<int> before = std::exchange(lineBeforePress_, std::nullopt);
    // The view reports a left press let go over its own line (clicked, above). A press carried to
    // another line, or one of another button, moves the current line without a word: that line is the
    // one the list now shows as chosen.
    const bool clickFollows = mouse->button() == Qt::LeftButton && at.isValid() && at.row() == pressedLine_;
    if (lines_ == Lines::Any && before && !clickFollows && current >= 0 && current != *before)
        chosen_(current);
}

void LineChosenAgain::keyEvent(const QEvent* event) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->isAutoRepeat())
        return;
    if (event->type() == QEvent::KeyPress) {
        const KeyChoice choice = keyChoice(key);
        pressedKey_ = choice == KeyChoice::None ? 0 : key->key();
        pressedKeyTakesLine_ = choice == KeyChoice::Takes;
        keyPressedOnLine_ = view_->currentIndex().row();
        return;
    }
    if (pressedKey_ == 0 || key->key() != pressedKey_)
        return;
    pressedKey_ = 0;
    // The view has handled the press: the line is where the key left it.
    const int line = view_->currentIndex().isValid() ? view_->currentIndex().row() : -1;
    if (line < 0)
        return;
    // A key that left the list on its line (Up on the first, Left in a column) chooses nothing, unless it
    // takes that line.
    const bool moved = line != keyPressedOnLine_;
    if (moved ? lines_ == Lines::Any : pressedKeyTakesLine_)
        chosen_(line);
}

}  // namespace kestal
