#include "deferred_input.h"

#include "transfer_activity.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QWheelEvent>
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

class InputDeferral final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!isHeldInput(event->type()) || !TransferActivity::defersInput())
            return false;
        // The event is the sender's; what goes out later is made again, to the same receiver (the window
        // for what comes through the window system, which passes it on to its control then).
        QPointer<QObject> target(receiver);
        TransferActivity::holdInTurn(receiver, [target, remake = remakeOf(event)] {
            if (!target)
                return;
            const std::unique_ptr<QEvent> remade = remake();
            QCoreApplication::sendEvent(target, remade.get());
        });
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
