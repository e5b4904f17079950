#include "line_chosen_again.h"

#include <QListWidget>
#include <QMouseEvent>

namespace kestal {

LineChosenAgain::LineChosenAgain(QListWidget* list, std::function<void(int line)> chosen)
    : QObject(list), list_(list), chosen_(std::move(chosen)) {
    list->viewport()->installEventFilter(this);
    // The release of a press on the current line, over that line.
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int line = list_->row(item);
        const bool again = line >= 0 && line == pressedCurrentLine_;
        pressedCurrentLine_ = -1;
        if (again)
            chosen_(line);
    });
}

bool LineChosenAgain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonPress) {
        const int line = list_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row();
        pressedCurrentLine_ = line >= 0 && line == list_->currentRow() ? line : -1;
    }
    return false;
}

}  // namespace kestal
