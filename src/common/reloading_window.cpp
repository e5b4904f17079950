/*
 * Runs formLoad on the first show after creation or a close, and formUnload on the close that
 * follows.
 */
#include "common/reloading_window.h"

#include <QCloseEvent>
#include <QShowEvent>

namespace kestal {

void ReloadingWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (loaded_)
        return;
    // Set before formLoad, so a show event raised while loading does not load again.
    loaded_ = true;
    formLoad();
}

void ReloadingWindow::closeEvent(QCloseEvent* event) {
    if (loaded_)
        formUnload();
    loaded_ = false;
    QWidget::closeEvent(event);
}

}  // namespace kestal
