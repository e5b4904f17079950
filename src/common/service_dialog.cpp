/*
 * Marks a dialog with a dynamic property, ties it to the active window through the window system
 * instead of QObject ownership, and runs it; isServiceDialog() reads that property back.
 */
#include "service_dialog.h"

#include "wait.h"

#include <QApplication>
#include <QWindow>

namespace kestal {

namespace {

constexpr char kServiceDialogProperty[] = "kestalServiceDialog";

}  // namespace

void placeOverActiveWindow(QDialog* dialog) {
    dialog->setProperty(kServiceDialogProperty, true);
    // The window system keeps only a weak reference to a transient parent.
    if (QWidget* active = QApplication::activeWindow();
        active && active != dialog && active->windowHandle()) {
        // Asking for the id creates the native window; until then windowHandle() is null and could
        // take no transient parent.
        dialog->winId();
        if (QWindow* handle = dialog->windowHandle())
            handle->setTransientParent(active->windowHandle());
    }
}

bool isServiceDialog(const QWidget* window) {
    return window && window->property(kServiceDialogProperty).toBool();
}

std::optional<int> execOverActiveWindow(QDialog* dialog) {
    if (!dialog)
        return std::nullopt;
    QPointer<QDialog> guard(dialog);
    placeOverActiveWindow(dialog);
    int result = 0;
    {
        const NestedEventLoop loop;
        result = dialog->exec();
    }
    // The dialog may be gone once exec() returns, and its result is then no answer.
    if (!guard)
        return std::nullopt;
    return result;
}

}  // namespace kestal
