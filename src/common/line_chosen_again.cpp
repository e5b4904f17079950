#include "line_chosen_again.h"

#include <QAbstractItemView>
#include <QMouseEvent>

namespace kestal {

LineChosenAgain::LineChosenAgain(QAbstractItemView* view, std::function<void(int line)> chosen)
    : QObject(view), view_(view), viewport_(view->viewport()), chosen_(std::move(chosen)) {
    viewport_->installEventFilter(this);
    // The release of a press on the current line, over that line.
    connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const int line = index.row();
        const bool again = index.isValid() && line == pressedCurrentLine_;
        pressedCurrentLine_ = -1;
        if (again)
            chosen_(line);
    });
}

bool LineChosenAgain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched == viewport_) {
        const QModelIndex pressed = view_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        const QModelIndex current = view_->currentIndex();
        pressedCurrentLine_ =
            pressed.isValid() && current.isValid() && pressed.row() == current.row() ? pressed.row() : -1;
    }
    return false;
}

}  // namespace kestal
