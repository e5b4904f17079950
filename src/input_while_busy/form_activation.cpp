#include "form_activation.h"

#include "common/window_registry.h"
#include "transfer_activity.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace kestal {

FormActivation::FormActivation(QWidget* form, std::function<void()> activated,
                               std::function<void()> deactivated)
    : QObject(form), form_(form), activated_(std::move(activated)), deactivated_(std::move(deactivated)) {
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
            [this](QWindow* window) { focusWindowChanged(window); });
    form->installEventFilter(this);
}

bool FormActivation::eventFilter(QObject* watched, QEvent* event) {
    // Hidden by the program, not minimized by the user.
    if (watched == form_ && event->type() == QEvent::Hide && !event->spontaneous()) {
        active_ = false;
        TransferActivity::release(this);
    }
    return QObject::eventFilter(watched, event);
}

void FormActivation::focusWindowChanged(QWindow* window) {
    if (!window)
        return;
    QWidget* form = nullptr;
    for (QWidget* loaded : WindowRegistry::loadedWindows()) {
        if (loaded->windowHandle() == window)
            form = loaded;
    }
    if (!form)
        return;
    const bool activated = form == form_ && !active_;
    const bool deactivated = form != form_ && active_;
    active_ = form == form_;
    if (activated && activated_) {
        // What the window does on activation may wait (a device check): it runs once the window system's
        // activation, which tells the change, has ended, since that goes on with the window that had the
        // focus, which could be gone after such a wait.
        const quint64 activation = ++activations_;
        QMetaObject::invokeMethod(
            this, [this, activation] { runActivation(activation); }, Qt::QueuedConnection);
    } else if (deactivated) {
        TransferActivity::release(this);
        if (deactivated_)
            deactivated_();
    }
}

void FormActivation::runActivation(quint64 activation) {
    // Left again meanwhile: it wants nothing any more.
    if (activation != activations_ || !active_ || !form_->isVisible())
        return;
    if (!TransferActivity::isRunning()) {
        activated_();
        return;
    }
    TransferActivity::hold(this, [this] {
        if (active_ && form_->isVisible())
            activated_();
    });
}

}  // namespace kestal
