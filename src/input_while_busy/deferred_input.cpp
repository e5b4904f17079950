#include "deferred_input.h"

#include "common/service_dialog.h"
#include "transfer_activity.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>

namespace kestal {

namespace {

// What acts on a control. Moves are held too, so a drag begun meanwhile keeps its order.
bool isHeldInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
    }
}

// The event made again, to go out later. A pointer event's point is shared with its device, whose later
// events move it: a mouse or wheel event is made anew, when it goes out, from the values it has now.
std::function<std::unique_ptr<QEvent>()> remakeOf(const QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
        type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove) {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        return [type, position = mouse->position(), scene = mouse->scenePosition(),
                global = mouse->globalPosition(), button = mouse->button(), buttons = mouse->buttons(),
                modifiers = mouse->modifiers(), device = mouse->pointingDevice(), time = mouse->timestamp()] {
            auto remade = std::make_unique<QMouseEvent>(type, position, scene, global, button, buttons,
                                                        modifiers, device);
            remade->setTimestamp(time);
            return std::unique_ptr<QEvent>(std::move(remade));
        };
    }
    if (type == QEvent::Wheel) {
        const auto* wheel = static_cast<const QWheelEvent*>(event);
        return [position = wheel->position(), global = wheel->globalPosition(), pixels = wheel->pixelDelta(),
                angle = wheel->angleDelta(), buttons = wheel->buttons(), modifiers = wheel->modifiers(),
                phase = wheel->phase(), inverted = wheel->inverted(), device = wheel->pointingDevice(),
                time = wheel->timestamp()] {
            auto remade =
                std::make_unique<QWheelEvent>(position, global, pixels, angle, buttons, modifiers, phase,
                                              inverted, Qt::MouseEventNotSynthesized, device);
            remade->setTimestamp(time);
            return std::unique_ptr<QEvent>(std::move(remade));
        };
    }
    std::shared_ptr<const QEvent> copy(event->clone());
    return [copy] { return std::unique_ptr<QEvent>(copy->clone()); };
}

// The window of the program an event is for: the widget's, or the one a window of the window system
// shows.
QWidget* topLevelOf(QObject* receiver) {
    if (auto* widget = qobject_cast<QWidget*>(receiver))
        return widget->window();
    if (auto* window = qobject_cast<QWindow*>(receiver))
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == window)
                return widget;
    return nullptr;
}

// Whether a modal box now shuts `window` out (the window system then drops its input): an
// application-modal box that is not the window or one of its own, or a window-modal one over it.
bool behindModalBox(const QWidget* window) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !window)
        return false;
    for (const QWidget* own = window; own; own = own->parentWidget())
        if (own == modal)
            return false;
    if (modal->windowModality() != Qt::WindowModal)
        return true;
    for (const QWidget* below = modal->parentWidget(); below; below = below->parentWidget())
        if (below->window() == window)
            return true;
    return false;
}

// The control an event acts on: the widget it is sent to, or for what comes through the window system
// the widget under the pointer, or the one with the focus for keys; a shortcut's own action or shortcut.
QObject* controlOf(QObject* receiver, const QEvent* event) {
    if (!qobject_cast<QWindow*>(receiver))
        return receiver;
    QWidget* top = topLevelOf(receiver);
    if (!top)
        return receiver;
    if (const auto* pointer = dynamic_cast<const QSinglePointEvent*>(event)) {
        QWidget* under = top->childAt(pointer->position().toPoint());
        return under ? under : top;
    }
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == top ? focus : top;
}

// What of a control the user sees and acts on.
QVariantList stateOf(const QObject* control) {
    QVariantList values;
    for (const char* name : {"enabled", "visible", "checked", "value", "currentIndex"})
        values.append(control->property(name));
    return values;
}

class InputDeferral final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!isHeldInput(event->type()) || !TransferActivity::defersInput())
            return false;
        // A box or dialog of the program's services only answers its caller, whose code goes on once the
        // read below it has ended: it takes its input at once, and never waits behind the read.
        QWidget* top = topLevelOf(receiver);
        if (isServiceDialog(top))
            return false;
        // The event is the sender's; what goes out later is made again, to the same receiver (the window
        // for what comes through the window system, which passes it on to its control then).
        QPointer<QObject> target(receiver);
        QPointer<QObject> control(controlOf(receiver, event));
        const auto unchanged = [control, before = stateOf(control)] {
            return control && stateOf(control) == before;
        };
        const auto goesNowhere = [target, window = QPointer<QWidget>(top)] {
            return !target || behindModalBox(window);
        };
        TransferActivity::holdInput(
            {receiver, control, unchanged, goesNowhere, [target, remake = remakeOf(event)] {
                 if (!target)
                     return;
                 const std::unique_ptr<QEvent> remade = remake();
                 QCoreApplication::sendEvent(target, remade.get());
             }});
        return true;
    }
};

}  // namespace

void deferInputDuringBackgroundReads() {
    QCoreApplication* application = QCoreApplication::instance();
    static QPointer<InputDeferral> deferral;
    if (!application || deferral)
        return;
    deferral = new InputDeferral(application);
    application->installEventFilter(deferral);
}

}  // namespace kestal
