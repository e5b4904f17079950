#include "gesture_count.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace kestal {

namespace {

quint64 gGestures = 0;

class GestureCounter final : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::Wheel:
                // One press may be offered to the window and then to its widget: any rise of the
                // count is a new gesture, however large.
                ++gGestures;
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void watchUserGestures() {
    static GestureCounter* counter = nullptr;
    if (counter || !QCoreApplication::instance())
        return;
    counter = new GestureCounter();
    QCoreApplication::instance()->installEventFilter(counter);
}

quint64 userGestureCount() {
    return gGestures;
}

}  // namespace kestal
