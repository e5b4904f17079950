/*
 * Draws a 64-point light curve and lets the mouse pick a point. The setters copy their argument
 * and request a repaint, so painting always works from the chart's own copies. Drawing and hit
 * testing both go through pointPosition, which keeps a click in line with the marker on screen. A
 * click only emits pointSelected; the ring moves when the owner answers with setCurrentPoint.
 */
#include "profile_chart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kestal::radio {

namespace {

constexpr double kMarkerRadius = 3.0;
constexpr double kPickDistance = 8.0;
const QColor kRangeColour(200, 215, 255);
const QColor kCurveColour(0, 0, 160);
const QColor kCurrentColour(200, 0, 0);

}  // namespace

ProfileChart::ProfileChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MSChart1"));
    // A plain QWidget fills its background from the palette only with this on, and paintEvent
    // itself never clears the area.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

void ProfileChart::setCurve(const ProfileCurve& curve) {
    curve_ = curve;
    update();
}

void ProfileChart::setCurrentPoint(int point) {
    currentPoint_ = point;
    update();
}

void ProfileChart::setRange(InterpolationRange range) {
    range_ = range;
    update();
}

QRectF ProfileChart::plotArea() const {
    const QFontMetricsF metrics(font());
    // Room on the left for the widest level label and for the axis title, which stands upright and
    // so needs one text height.
    const double left = metrics.horizontalAdvance(QStringLiteral("100")) + metrics.height() + 10;
    const double bottom = 2 * metrics.height() + 8;
    return QRectF(left, metrics.height() / 2 + 4, width() - left - 10,
                  height() - bottom - metrics.height() / 2 - 4);
}

QPointF ProfileChart::pointPosition(int point) const {
    const QRectF area = plotArea();
    // Clamped so that a level outside 0 to 100 stays on the frame. The point must be 1 to 64, as
    // it indexes the curve unchecked.
    const double level = std::clamp(curve_[point - 1], 0.0, 100.0);
    return {area.left() + (point - 1) * area.width() / (kProfilePoints - 1),
            area.bottom() - level * area.height() / 100.0};
}

void ProfileChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = plotArea();
    const QFontMetricsF metrics(font());

    // 64 points span 63 gaps, so point 1 lies on the left edge and point 64 on the right.
    const double step = area.width() / (kProfilePoints - 1);
    // Painted first so that grid and curve stay visible on top; a range whose start equals its end
    // has no width and shows nothing.
    painter.fillRect(QRectF(area.left() + (range_.start - 1) * step, area.top(),
                            (range_.end - range_.start) * step, area.height()),
                     kRangeColour);
    painter.setPen(QColor(220, 220, 220));
    for (int level = 0; level <= 100; level += 20) {
        const double y = area.bottom() - level * area.height() / 100.0;
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(Qt::black);
        const QString label = QString::number(level);
        painter.drawText(
            QPointF(area.left() - metrics.horizontalAdvance(label) - 4, y + metrics.ascent() / 2), label);
        painter.setPen(QColor(220, 220, 220));
    }
    painter.setPen(Qt::black);
    painter.drawRect(area);
    const QString xTitle = QStringLiteral("Control Input");
    painter.drawText(
        QPointF(area.center().x() - metrics.horizontalAdvance(xTitle) / 2, height() - metrics.descent() - 2),
        xTitle);
    painter.save();
    // After the turn by -90 degrees x runs upwards, so starting half the text width before the
    // origin centres the title vertically.
    painter.translate(metrics.ascent(), area.center().y());
    painter.rotate(-90);
    const QString yTitle = QStringLiteral("Light Level");
    painter.drawText(QPointF(-metrics.horizontalAdvance(yTitle) / 2, 0), yTitle);
    painter.restore();

    QPainterPath line;
    for (int point = 1; point <= kProfilePoints; ++point) {
        if (point == 1)
            line.moveTo(pointPosition(point));
        else
            line.lineTo(pointPosition(point));
    }
    painter.setPen(QPen(kCurveColour, 1.5));
    painter.drawPath(line);
    // Set only after the path is drawn, because drawPath would fill the shape under the curve with
    // it.
    painter.setBrush(kCurveColour);
    for (int point = 1; point <= kProfilePoints; ++point)
        painter.drawEllipse(pointPosition(point), kMarkerRadius / 1.5, kMarkerRadius / 1.5);
    if (currentPoint_ >= 1 && currentPoint_ <= kProfilePoints) {
        painter.setPen(QPen(kCurrentColour, 2));
        // No fill, so the point's own dot stays visible inside the ring.
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(pointPosition(currentPoint_), kMarkerRadius + 2, kMarkerRadius + 2);
    }
}

void ProfileChart::mousePressEvent(QMouseEvent* event) {
    int nearest = 0;
    // Starts at the pick limit and shrinks with each closer marker; clicks more than 8 pixels from
    // every marker select nothing.
    double nearestDistance = kPickDistance;
    for (int point = 1; point <= kProfilePoints; ++point) {
        const QPointF offset = pointPosition(point) - event->position();
        const double distance = std::hypot(offset.x(), offset.y());
        if (distance <= nearestDistance) {
            nearest = point;
            nearestDistance = distance;
        }
    }
    if (nearest > 0)
        emit pointSelected(nearest);
    QWidget::mousePressEvent(event);
}

}  // namespace kestal::radio
