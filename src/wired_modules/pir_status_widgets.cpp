/*
 * Two hand-painted controls that share one pattern: a setter stores the new state and asks for a
 * repaint when it differs from the old, and paintEvent draws from the stored state alone. The
 * slider lets QSlider paint itself first and then adds its band, so the band follows the style's
 * own groove and handle geometry.
 */
#include "pir_status_widgets.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace kestal {

namespace {

constexpr int kBandWidth = 4;
const QColor kLampOff(224, 224, 224);

}  // namespace

PirLightSlider::PirLightSlider(QWidget* parent) : QSlider(Qt::Vertical, parent) {
    setInvertedAppearance(true);
}

void PirLightSlider::setSelection(int start, int length) {
    if (start == selectionStart_ && length == selectionLength_)
        return;
    selectionStart_ = start;
    selectionLength_ = length;
    update();
}

void PirLightSlider::paintEvent(QPaintEvent* event) {
    QSlider::paintEvent(event);
    if (selectionLength_ <= 0)
        return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The handle's centre travels the groove's height less one handle height. With a groove of 200
    // pixels and a handle of 20, values spread over 180 pixels, starting 10 below the groove's
    // top.
    const int span = groove.height() - handle.height();
    const auto y = [&](int value) {
        return groove.top() + handle.height() / 2 +
               QStyle::sliderPositionFromValue(minimum(), maximum(), value, span, option.upsideDown);
    };
    const int from = y(selectionStart_);
    const int to = y(qMin(selectionStart_ + selectionLength_, maximum()));
    QPainter painter(this);
    // A QRect built from two points includes both, so the band covers the four columns from
    // groove.left() - 5 to groove.left() - 2 and leaves one column free before the groove.
    painter.fillRect(QRect(QPoint(groove.left() - kBandWidth - 1, qMin(from, to)),
                           QPoint(groove.left() - 2, qMax(from, to))),
                     palette().color(QPalette::Highlight));
}

PirLamp::PirLamp(QWidget* parent) : QWidget(parent), colour_(kLampOff) {}

void PirLamp::setColour(const QColor& colour) {
    if (colour == colour_)
        return;
    colour_ = colour;
    update();
}

void PirLamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(colour_);
    const int side = qMin(width(), height()) - 2;
    painter.drawEllipse(QRect((width() - side) / 2, (height() - side) / 2, side, side));
}

}  // namespace kestal
