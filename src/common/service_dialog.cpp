#include "service_dialog.h"

#include <QApplication>
#include <QWindow>

namespace kestal {

std::optional<int> execOverActiveWindow(QDialog* dialog) {
    if (!dialog)
        return std::nullopt;
    QPointer<QDialog> guard(dialog);
    // Stacked and placed over the active window without belonging to it: the window system keeps only
    // a weak reference to a transient parent.
    if (QWidget* active = QApplication::activeWindow();
        active && active != dialog && active->windowHandle()) {
        dialog->winId();
        if (QWindow* handle = dialog->windowHandle())
            handle->setTransientParent(active->windowHandle());
    }
    const int result = dialog->exec();
    if (!guard)
        return std::nullopt;
    return result;
}

}  // namespace kestal
