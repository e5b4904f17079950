/*
 * Turns focus changes of the application into activated_ and deactivated_ calls for one window. A
 * change that leads to a registered window updates active_. An activation during a running
 * transfer is held in activationHeld_ until the transfer ends. When the program hides the window
 * both flags are cleared, so showing it again can count as a new activation.
 */
#include "form_activation.h"

#include "transfer_activity.h"
#include "window_registry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace kestal {

FormActivation::FormActivation(QWidget* form, std::function<void()> activated,
                               std::function<void()> deactivated)
    : QObject(form), form_(form), activated_(std::move(activated)), deactivated_(std::move(deactivated)) {
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
            [this](QWindow* window) { focusWindowChanged(window); });
    connect(&TransferActivity::instance(), &TransferActivity::ended, this, [this] { transfersEnded(); });
    form->installEventFilter(this);
}

bool FormActivation::eventFilter(QObject* watched, QEvent* event) {
    // Hidden by the program, not minimized by the user.
    if (watched == form_ && event->type() == QEvent::Hide && !event->spontaneous())
        active_ = activationHeld_ = false;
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
    // Focus in a window outside the registry leaves active_ alone, so coming back from it to form_
    // calls nothing.
    if (!form)
        return;
    const bool activated = form == form_ && !active_;
    const bool deactivated = form != form_ && active_;
    active_ = form == form_;
    if (activated) {
        if (TransferActivity::isRunning())
            activationHeld_ = true;
        else if (activated_)
            activated_();
    } else if (deactivated) {
        activationHeld_ = false;
        if (deactivated_)
            deactivated_();
    }
}

void FormActivation::transfersEnded() {
    // The exchange comes first, so a held activation is used up even when the window is no longer
    // active or visible.
    if (!std::exchange(activationHeld_, false) || !active_ || !form_->isVisible())
        return;
    if (activated_)
        activated_();
}

}  // namespace kestal
