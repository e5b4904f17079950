/*
 * Draws a straight line as a widget just large enough to hold it. The end points in twips are the
 * state: each end point setter stores one value and derives the geometry anew, and painting
 * converts the same twips.
 */
#include "form_line.h"

#include "common/twips.h"

#include <QPainter>

#include <algorithm>

namespace kestal {

FormLine::FormLine(const QString& name, double x1, double y1, double x2, double y2, QWidget* parent)
    : QWidget(parent), x1_(x1), y1_(y1), x2_(x2), y2_(y2) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    placeOverEndPoints();
}

void FormLine::setX1(double twips) {
    x1_ = twips;
    placeOverEndPoints();
}

void FormLine::setX2(double twips) {
    x2_ = twips;
    placeOverEndPoints();
}

void FormLine::setY1(double twips) {
    y1_ = twips;
    placeOverEndPoints();
}

void FormLine::setY2(double twips) {
    y2_ = twips;
    placeOverEndPoints();
}

void FormLine::setColor(const QColor& color) {
    color_ = color;
    update();
}

// The widget covers the pixels between the line's end points, both included.
void FormLine::placeOverEndPoints() {
    const QPoint from(twipsToPixels(x1_), twipsToPixels(y1_));
    const QPoint to(twipsToPixels(x2_), twipsToPixels(y2_));
    // End points at pixels (10,40) and (30,20) give a widget at (10,20) of 21 by 21 pixels,
    // painted from (0,20) to (20,0).
    setGeometry(QRect(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                      QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y()))));
    // X1 going from pixel 10 to 30 with X2 at 20 keeps the size but mirrors a sloping line, so a
    // move alone could leave the old picture.
    update();
}

void FormLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(color_, 0));
    const QPoint origin = pos();
    painter.drawLine(QPoint(twipsToPixels(x1_), twipsToPixels(y1_)) - origin,
                     QPoint(twipsToPixels(x2_), twipsToPixels(y2_)) - origin);
}

}  // namespace kestal
