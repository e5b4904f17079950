#pragma once
// One drawn two-position DIL switch: a body and a lever that sits in the left third when the switch is
// on and in the right third when it is off. Releasing the mouse over the left half turns it on, over
// the right half off.
#include <QWidget>

namespace kestal {

class DILSW : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Value READ value WRITE setValue)
  public:
    explicit DILSW(QWidget* parent = nullptr);

    // 1 on, 0 off; any value above 0 is drawn as on.
    int value() const { return value_; }
    // Stores the value and redraws; raises no event.
    void setValue(int value);
    // Redraws the switch.
    void paint_switch();

    QSize sizeHint() const override;

  signals:
    // A mouse release changed the value; comes before the click it completes.
    void change();
    // Every click on the switch.
    void click();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    int value_ = 0;
    bool pressed_ = false;
};

}  // namespace kestal
