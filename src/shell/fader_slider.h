#pragma once
// A fader: a slider that also tells which keys were held when the mouse went down and came up on it,
// and when it took the focus. The control panel's is vertical, the room editor's levels horizontal.
#include <QSlider>
#include <functional>

namespace kestal {

class FaderSlider : public QSlider {
  public:
    explicit FaderSlider(QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Vertical)
        : QSlider(orientation, parent) {}

    std::function<void(Qt::KeyboardModifiers)> mouseDown;
    std::function<void(Qt::KeyboardModifiers)> mouseUp;
    std::function<void()> gotFocus;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

}  // namespace kestal
