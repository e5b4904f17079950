/*
 * Draws the switch from its stored value and turns a mouse release into a new one. setValue()
 * stores and asks for a repaint without a signal, so code that copies a number into a row of
 * switches does not trigger itself. A release stores the value first and then emits change(), so a
 * slot that reads value() finds the new position.
 */
#include "dil_switch.h"

#include "common/twips.h"
#include "dil_switch_bits.h"

#include <QMouseEvent>
#include <QPainter>

namespace kestal {

namespace {

// The body ends at 95 % of the width and height; the lever is seven lines 5 % apart, starting at 5 % of
// the width when on and at 65 % when off.
constexpr double kBodyEnd = 0.95;
constexpr int kLeverLines = 7;
constexpr double kLeverSpacing = 0.05;
constexpr double kLeverStartOn = 0.05;
constexpr double kLeverStartOff = 0.65;
// A switch as designed: 705 x 255 twips.
constexpr int kDesignWidth = 705;
constexpr int kDesignHeight = 255;

}  // namespace

DILSW::DILSW(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
}

void DILSW::setValue(int value) {
    value_ = value;
    paint_switch();
}

void DILSW::paint_switch() {
    update();
}

QSize DILSW::sizeHint() const {
    return {twipsToPixels(kDesignWidth), twipsToPixels(kDesignHeight)};
}

void DILSW::paintEvent(QPaintEvent*) {
    const double w = width();
    const double h = height();
    QPainter painter(this);
    // Width 0 is Qt's cosmetic pen: one pixel at any scale.
    painter.setPen(QPen(palette().color(QPalette::WindowText), 0));
    const double right = kBodyEnd * w;
    const double bottom = kBodyEnd * h;
    painter.drawLine(QLineF(0, 0, right, 0));
    painter.drawLine(QLineF(0, 0, 0, bottom));
    painter.drawLine(QLineF(right, 0, right, bottom));
    painter.drawLine(QLineF(0, bottom, right, bottom));
    const double start = value_ > 0 ? kLeverStartOn : kLeverStartOff;
    for (int i = 0; i < kLeverLines; ++i) {
        // On, the lines run from 5 % to 35 % of the width (0.05 + 6 x 0.05); off, from 65 % to 95
        // %, where the last one meets the body's right edge.
        const double x = w * (start + kLeverSpacing * i);
        painter.drawLine(QLineF(x, 0, x, bottom));
    }
}

void DILSW::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    event->accept();
}

void DILSW::mouseReleaseEvent(QMouseEvent* event) {
    // A release of any button sets the value, even after a drag off the switch (a negative x
    // counts as on); click() also needs the left button and a release inside.
    const int released = switchValueAtRelease(event->position().x(), width());
    if (released != value_) {
        setValue(released);
        emit change();
    }
    const bool clicked =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (clicked)
        emit click();
}

}  // namespace kestal
