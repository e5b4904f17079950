/*
 * Turns positions in the enlarged view into logo pixels and draws the tools' shapes into the logo
 * image. Positions are first clamped to a wide range, then mapped by one of several roundings:
 * drawing, painting a cell and the readout each treat grid lines and negative positions
 * differently, so the mappings are not interchangeable. The shape functions take logo pixels, keep
 * no state between calls and change the image they are given.
 */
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

// Floors without rounding, so it can differ from pixelOfUnit: 19.6 reads as 2, the 1-based number
// of pixel 1. Just left of the image, -0.5 reads as 0.
int readoutOfUnit(float v) {
    return int(std::floor(clampedUnit(v) / kUnitsPerPixel)) + 1;
}

std::optional<int> cellOfUnit(float v, int cells) {
    const double unit = clampedUnit(v);
    const double cell = std::floor(unit / kUnitsPerPixel);
    // The last test drops positions exactly on a grid line: 20 gives none, 20.5 gives cell 2.
    if (cell < 0 || cell >= cells || unit == cell * kUnitsPerPixel)
        return std::nullopt;
    return int(cell);
}

bool insideEllipse(int dx, int dy, double a, double b) {
    // The zero axes are handled apart because the formula below would divide by them. With both at
    // 0 only the centre pixel is inside.
    if (b == 0)
        return dy == 0 && std::abs(dx) <= a;
    if (a == 0)
        return dx == 0 && std::abs(dy) <= b;
    return (dx / a) * (dx / a) + (dy / b) * (dy / b) <= 1.0;
}

}  // namespace

int mouseButtonValue(Qt::MouseButtons buttons) {
    // The values are separate bits, so the sum tells which buttons are held: left and right
    // together give 3.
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
    // Red is the lowest byte of the number, the reverse of QRgb's order: R 1 G 2 B 3 gives 1 + 512
    // + 196608 = 197121. Alpha is left out.
    return QStringLiteral("R %1 G %2 B %3   -   %4").arg(r).arg(g).arg(b).arg(r + 256 * g + 65536 * b);
}

void drawLogoLine(LogoImage& image, QPoint from, QPoint to, QRgb colour) {
    // Pixels outside the image are skipped; the mappings clamp far positions, so the walk is bounded.
    int x = from.x(), y = from.y();
    // dy is kept negative, so a single error term serves both axes. From (0,0) to (3,1) dx is 3,
    // dy is -1 and the error starts at 2; the pixels are (0,0), (1,0), (2,1) and (3,1).
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        image.setPixel(x, y, colour);
        if (x == to.x() && y == to.y())
            return;
        // Both tests need the error from before this step. The first branch changes it, so the
        // doubled value is saved; when both branches are taken the step is diagonal.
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
    const int left = std::min(corner.x(), opposite.x()), right = std::max(corner.x(), opposite.x());
    const int top = std::min(corner.y(), opposite.y()), bottom = std::max(corner.y(), opposite.y());
    // Only the part that can reach the image is walked.
    for (int y = std::max(top, 0); y <= std::min(bottom, kLogoHeight - 1); ++y) {
        for (int x = std::max(left, 0); x <= std::min(right, kLogoWidth - 1); ++x) {
            // The edges compared are the unclipped ones, so a rectangle reaching beyond the image
            // gets no false side along the image's border.
            if (filled || x == left || x == right || y == top || y == bottom)
                image.setPixel(x, y, colour);
        }
    }
}

void drawLogoEllipse(LogoImage& image, QPoint centre, double semiAxisX, double semiAxisY, QRgb colour,
                     bool filled) {
    const double a = std::abs(semiAxisX), b = std::abs(semiAxisY);
    // A pixel further out than the whole part of the semi-axis cannot be inside: 2.5 reaches 2
    // pixels each way.
    const int reachX = int(std::floor(a)), reachY = int(std::floor(b));
    // Only the rows and columns inside the image are walked, however far the drag went.
    for (int y = std::max(centre.y() - reachY, 0); y <= std::min(centre.y() + reachY, kLogoHeight - 1); ++y) {
        for (int x = std::max(centre.x() - reachX, 0); x <= std::min(centre.x() + reachX, kLogoWidth - 1);
             ++x) {
            const int dx = x - centre.x(), dy = y - centre.y();
            if (!insideEllipse(dx, dy, a, b))
                continue;
            // Neighbours are judged by the ellipse, not by the image, so a shape cut off at the
            // border is not outlined there. With a semi-axis of 0 each pixel of the run counts as
            // edge.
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
    // Smoothing is turned off in the font and in the painter, since blended edge pixels would
    // bring in colours other than the chosen one.
    unsmoothed.setStyleStrategy(QFont::NoAntialias);
    QPainter painter(&image.pixels());
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(unsmoothed);
    painter.setPen(QColor::fromRgb(colour));
    const QFontMetrics metrics(unsmoothed, &image.pixels());
    // drawText places the baseline, so the ascent is added to bring the top of the line to the
    // requested pixel.
    painter.drawText(QPoint(topLeft.x(), topLeft.y() + metrics.ascent()), text);
}

void floodLogo(LogoImage& image, QPoint seed, QRgb colour) {
    surfaceFloodFill(image.pixels(), seed, colour);
}

}  // namespace kestal
