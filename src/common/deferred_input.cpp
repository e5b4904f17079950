#include "deferred_input.h"

#include "transfer_activity.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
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

class InputDeferral final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!isHeldInput(event->type()) || !TransferActivity::defersInput())
            return false;
        // The event is the sender's; what goes out later is a copy of it, spontaneous as it was.
        std::shared_ptr<QEvent> copy(event->clone());
        QPointer<QObject> target(receiver);
        TransferActivity::holdInTurn(receiver, [target, copy] {
            if (target)
                QCoreApplication::sendEvent(target, copy.get());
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
