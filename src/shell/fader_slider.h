#pragma once
// The control panel's vertical fader: a slider that also tells which keys were held when the mouse
// went down and came up on it, and when it took the focus.
#include <QSlider>
#include <functional>

namespace kestal {

class FaderSlider : public QSlider {
  public:
    explicit FaderSlider(QWidget* parent = nullptr) : QSlider(Qt::Vertical, parent) {}

    std::function<void(Qt::KeyboardModifiers)> mouseDown;
    std::function<void(Qt::KeyboardModifiers)> mouseUp;
    std::function<void()> gotFocus;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

}  // namespace kestal
