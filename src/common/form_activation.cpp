#include "form_activation.h"

#include "window_registry.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace kestal {

FormActivation::FormActivation(QWidget* form, std::function<void()> activated)
    : QObject(form), form_(form), activated_(std::move(activated)) {
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
            [this](QWindow* window) { focusWindowChanged(window); });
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
    active_ = form == form_;
    if (activated && activated_)
        activated_();
}

}  // namespace kestal
