#pragma once
// Runs an action when the mouse button is released over a control: the moment a slider's position is
// final after a drag or a click on its groove (keys never count). For what a window shows; a control
// that writes to a device as it changes writes through UserChange.
#include <QEvent>
#include <QObject>
#include <functional>
#include <utility>

namespace kestal::radio {

class MouseRelease : public QObject {
  public:
    MouseRelease(QObject* control, std::function<void()> action)
        : QObject(control), action_(std::move(action)) {
        control->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            // The control handles the release first, so its value is final when the action runs.
            watched->event(event);
            action_();
            return true;
        }
        return false;
    }

  private:
    std::function<void()> action_;
};

}  // namespace kestal::radio
