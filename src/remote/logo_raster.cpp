#include "logo_raster.h"

#include "common/number_text.h"
#include "platform/surface_flood_fill.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kestal {

namespace {

constexpr int kUnitsPerPixel = 10;
// Far beyond the view on every side, yet small enough that no conversion overflows.
constexpr double kFarestUnit = 1e6;

double clampedUnit(float v) {
    return std::clamp(double(v), -kFarestUnit, kFarestUnit);
}

int pixelOfUnit(float v) {
    // Integer division truncates toward zero, as the mapping asks.
    return int(roundHalfEven(clampedUnit(v))) / kUnitsPerPixel;
}

int readoutOfUnit(float v) {
    return int(std::floor(clampedUnit(v) / kUnitsPerPixel)) + 1;
}

std::optional<int> cellOfUnit(float v, int cells) {
    const double unit = clampedUnit(v);
    const double cell = std::floor(unit / kUnitsPerPixel);
    if (cell < 0 || cell >= cells || unit == cell * kUnitsPerPixel)
        return std::nullopt;
    return int(cell);
}

bool insideEllipse(int dx, int dy, double a, double b) {
    if (b == 0)
        return dy == 0 && std::abs(dx) <= a;
    if (a == 0)
        return dx == 0 && std::abs(dy) <= b;
    return (dx / a) * (dx / a) + (dy / b) * (dy / b) <= 1.0;
}

}  // namespace

int mouseButtonValue(Qt::MouseButtons buttons) {
    return (buttons.testFlag(Qt::LeftButton) ? 1 : 0) + (buttons.testFlag(Qt::RightButton) ? 2 : 0) +
           (buttons.testFlag(Qt::MiddleButton) ? 4 : 0);
}

int viewUnit(float v) {
    return int(std::floor(clampedUnit(v)));
}

QPoint pixelOfPoint(float x, float y) {
    return {pixelOfUnit(x), pixelOfUnit(y)};
}

std::optional<QPoint> paintedCell(float x, float y) {
    const std::optional<int> column = cellOfUnit(x, kLogoWidth);
    const std::optional<int> row = cellOfUnit(y, kLogoHeight);
    if (!column || !row)
        return std::nullopt;
    return QPoint(*column, *row);
}

QPoint readoutCell(float x, float y) {
    return {readoutOfUnit(x), readoutOfUnit(y)};
}

QString mousePositionText(float x, float y) {
    const QPoint cell = readoutCell(x, y);
    return QStringLiteral("Mouse (X,Y) is %1,%2").arg(cell.x()).arg(cell.y());
}

QString colourReadoutText(QRgb colour) {
    const int r = qRed(colour), g = qGreen(colour), b = qBlue(colour);
    return QStringLiteral("R %1 G %2 B %3   -   %4").arg(r).arg(g).arg(b).arg(r + 256 * g + 65536 * b);
}

void drawLogoLine(LogoImage& image, QPoint from, QPoint to, QRgb colour) {
    // Bresenham over the clamped-on-entry pixels; the ends lie within the view's reach, so the walk
    // stays short.
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        image.setPixel(x, y, colour);
        if (x == to.x() && y == to.y())
            return;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void drawLogoRectangle(LogoImage& image, QPoint corner, QPoint opposite, QRgb colour, bool filled) {
    const int left = std::max(std::min(corner.x(), opposite.x()), -1);
    const int right = std::min(std::max(corner.x(), opposite.x()), kLogoWidth);
    const int top = std::max(std::min(corner.y(), opposite.y()), -1);
    const int bottom = std::min(std::max(corner.y(), opposite.y()), kLogoHeight);
    const int outerLeft = std::min(corner.x(), opposite.x()), outerRight = std::max(corner.x(), opposite.x());
    const int outerTop = std::min(corner.y(), opposite.y()), outerBottom = std::max(corner.y(), opposite.y());
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const bool edge = x == outerLeft || x == outerRight || y == outerTop || y == outerBottom;
            if (filled || edge)
                image.setPixel(x, y, colour);
        }
    }
}

void drawLogoEllipse(LogoImage& image, QPoint centre, double semiAxisX, double semiAxisY, QRgb colour,
                     bool filled) {
    const double a = std::abs(semiAxisX), b = std::abs(semiAxisY);
    const int reachX = int(std::floor(a)), reachY = int(std::floor(b));
    for (int dy = -reachY; dy <= reachY; ++dy) {
        const int y = centre.y() + dy;
        if (y < 0 || y >= kLogoHeight)
            continue;
        for (int dx = -reachX; dx <= reachX; ++dx) {
            const int x = centre.x() + dx;
            if (x < 0 || x >= kLogoWidth || !insideEllipse(dx, dy, a, b))
                continue;
            const bool edge = !insideEllipse(dx - 1, dy, a, b) || !insideEllipse(dx + 1, dy, a, b) ||
                              !insideEllipse(dx, dy - 1, a, b) || !insideEllipse(dx, dy + 1, a, b);
            if (filled || edge)
                image.setPixel(x, y, colour);
        }
    }
}

void drawLogoText(LogoImage& image, QPoint topLeft, const QString& text, const QFont& font, QRgb colour) {
    if (text.isEmpty())
        return;
    QFont unsmoothed = font;
    unsmoothed.setStyleStrategy(QFont::NoAntialias);
    QPainter painter(&image.pixels());
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(unsmoothed);
    painter.setPen(QColor::fromRgb(colour));
    const QFontMetrics metrics(unsmoothed, &image.pixels());
    painter.drawText(QPoint(topLeft.x(), topLeft.y() + metrics.ascent()), text);
}

void floodLogo(LogoImage& image, QPoint seed, QRgb colour) {
    surfaceFloodFill(image.pixels(), seed, colour);
}

}  // namespace kestal
