/*
 * Shows the logo at its own size and as an enlarged picture with grid lines, and reports the mouse
 * in the enlarged picture's units. The view keeps that picture at a fixed size in units, and
 * painting picks a unit for each screen pixel, so the widget may have another size. Mouse
 * positions go the opposite way, from widget pixels to units, and leave as signals. Two
 * transparent child widgets draw the outlines of shapes over the view in the same units.
 */
#include "logo_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <vector>

namespace kestal {

namespace {

// The view unit each of `pixels` screen pixels shows: a grid line's when the pixel covers one, so no
// line is lost when the view is drawn smaller than its units, else the middle one it covers.
std::vector<int> unitsOfPixels(int pixels, int units) {
    std::vector<int> shown(std::max(pixels, 0));
    for (int p = 0; p < pixels; ++p) {
        const int first = int(qint64(p) * units / pixels);
        // The last unit this pixel covers. When the view is drawn larger than its units a pixel
        // covers less than one, and max keeps the range from ending before it starts.
        const int last = std::max(first, int((qint64(p + 1) * units - 1) / pixels));
        const int line =
            (first + LogoView::kUnitsPerPixel - 1) / LogoView::kUnitsPerPixel * LogoView::kUnitsPerPixel;
        // With 480 pixels for 961 units, pixel 5 covers units 10 to 12 and shows the line at 10;
        // pixel 1 covers 2 to 4, holds no line and shows 3.
        shown[p] = line <= last ? line : (first + last) / 2;
    }
    return shown;
}

}  // namespace

LogoPicture::LogoPicture(QWidget* parent) : QWidget(parent) {
    setFixedSize(kLogoWidth, kLogoHeight);
}

void LogoPicture::setLogo(const LogoImage& logo) {
    logo_ = logo;
    update();
}

LogoImage& LogoPicture::editLogo() {
    // Asked for before the caller has changed anything, which works because Qt paints later, from
    // the event loop. A reference kept for later changes brings no further repaint.
    update();
    return logo_;
}

void LogoPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), logo_.image());
}

LogoRubberBand::LogoRubberBand(Kind kind, LogoView* view) : QWidget(view), kind_(kind) {
    // The band covers the whole view, so without this it would stand between the mouse and the
    // view whose signals drive the drawing.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(view->rect());
    hide();
}

void LogoRubberBand::setKind(Kind kind) {
    kind_ = kind;
    update();
}

void LogoRubberBand::setFilled(bool filled) {
    filled_ = filled;
    update();
}

void LogoRubberBand::setColour(QRgb colour) {
    colour_ = colour;
    update();
}

void LogoRubberBand::setLine(const QLineF& line) {
    line_ = line;
    update();
}

void LogoRubberBand::setBounds(const QRectF& bounds) {
    bounds_ = bounds;
    update();
}

void LogoRubberBand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // After this scaling shapes and pen width are given in view units, so a band stays over the
    // same units at any widget size.
    painter.scale(qreal(width()) / LogoView::kWidthUnits, qreal(height()) / LogoView::kHeightUnits);
    painter.setPen(QPen(QColor::fromRgb(colour_), kPenUnits));
    painter.setBrush(filled_ ? QBrush(QColor::fromRgb(colour_)) : Qt::NoBrush);
    switch (kind_) {
        case Kind::Line:
            painter.drawLine(line_);
            break;
        case Kind::Rectangle:
            painter.drawRect(bounds_);
            break;
        case Kind::Oval:
            painter.drawEllipse(bounds_);
            break;
    }
}

LogoView::LogoView(QWidget* parent)
    : QWidget(parent), picture_(kWidthUnits, kHeightUnits, QImage::Format_RGB32) {
    picture_.fill(kLogoUnlit);
    // paintEvent fills every pixel of the widget, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The readouts follow the mouse with no button held too.
    setMouseTracking(true);
    line2_ = new LogoRubberBand(LogoRubberBand::Kind::Line, this);
    line2_->setObjectName(QStringLiteral("Line2"));
    shape1_ = new LogoRubberBand(LogoRubberBand::Kind::Rectangle, this);
    shape1_->setObjectName(QStringLiteral("Shape1"));
}

QRgb LogoView::colourAt(int x, int y) const {
    // Positions outside the picture, as a drag can give, read as unlit instead of reaching beyond
    // the image data.
    return picture_.valid(x, y) ? picture_.pixel(x, y) : kLogoUnlit;
}

void LogoView::clear(QRgb colour) {
    // This wipes the grid lines along with the blocks; drawGrid has to be called again to show
    // them.
    picture_.fill(colour);
    update();
}

void LogoView::stretch(const LogoImage& logo) {
    // Block c covers the units whose c = unit x 96 / 961, so a block lies at most one unit beyond its
    // cell and every unit inside a cell shows its own pixel.
    for (int y = 0; y < kHeightUnits; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture_.scanLine(y));
        // The whole-number division gives the logo row, as the one below gives the column. Across,
        // unit 10 gives 960 / 961 = 0 and unit 11 gives 1; the last unit, 960, gives 95, so the
        // index stays inside the logo. The grid is overwritten too and must be drawn afterwards.
        const int row = y * kLogoHeight / kHeightUnits;
        for (int x = 0; x < kWidthUnits; ++x)
            line[x] = logo.pixel(x * kLogoWidth / kWidthUnits, row);
    }
    update();
}

void LogoView::drawGrid() {
    for (int y = 0; y < kHeightUnits; y += kUnitsPerPixel)
        fillUnits(0, y, kWidthUnits, 1, kGridColour);
    // The lines stand at 0, 10, 20 and so on; the one unit beyond 96 x 10 leaves room for the line
    // at 960 that closes the right side.
    for (int x = 0; x < kWidthUnits; x += kUnitsPerPixel)
        fillUnits(x, 0, 1, kHeightUnits, kGridColour);
}

void LogoView::fillUnits(int left, int top, int width, int height, QRgb colour) {
    // Clipping lets callers pass areas partly or wholly outside. An empty intersection has its
    // bottom above its top, so the loop does not run.
    const QRect area = QRect(left, top, width, height) & picture_.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture_.scanLine(y));
        // QRect's right edge is inclusive while std::fill stops before its end, hence the + 1.
        std::fill(line + area.left(), line + area.right() + 1, colour | 0xFF000000u);
    }
    update();
}

void LogoView::picContainerMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, float x,
                                     float y) {
    emit mouseDown(button, modifiers, x, y);
}

void LogoView::picContainerMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, float x,
                                     float y) {
    emit mouseMove(buttons, modifiers, x, y);
}

void LogoView::picContainerMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, float x,
                                   float y) {
    emit mouseUp(button, modifiers, x, y);
}

void LogoView::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0)
        return;
    // The columns are the same for each row, so they are worked out once and used as a lookup
    // table. Copying single units without blending keeps the grid lines and colours exact.
    const std::vector<int> columns = unitsOfPixels(width(), kWidthUnits);
    const std::vector<int> rows = unitsOfPixels(height(), kHeightUnits);
    QImage shown(width(), height(), QImage::Format_RGB32);
    for (int y = 0; y < height(); ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(picture_.constScanLine(rows[y]));
        auto* target = reinterpret_cast<QRgb*>(shown.scanLine(y));
        for (int x = 0; x < width(); ++x)
            target[x] = source[columns[x]];
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), shown);
}

QPointF LogoView::unitsAt(const QPointF& position) const {
    // Not clamped: while a button is held the mouse may leave the view, giving negative or too
    // large units. In a view 480 wide, x 240 becomes 480.5. The lower bound of 1 avoids a division
    // by zero.
    return {position.x() * kWidthUnits / std::max(width(), 1),
            position.y() * kHeightUnits / std::max(height(), 1)};
}

void LogoView::mousePressEvent(QMouseEvent* event) {
    const QPointF at = unitsAt(event->position());
    picContainerMouseDown(event->button(), event->modifiers(), float(at.x()), float(at.y()));
}

void LogoView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = unitsAt(event->position());
    // A move passes on all buttons held, while press and release pass the one button that changed.
    picContainerMouseMove(event->buttons(), event->modifiers(), float(at.x()), float(at.y()));
}

void LogoView::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF at = unitsAt(event->position());
    picContainerMouseUp(event->button(), event->modifiers(), float(at.x()), float(at.y()));
}

void LogoView::resizeEvent(QResizeEvent*) {
    // No layout manages the bands, so they are fitted to the new size here; otherwise their
    // scaling would no longer match the view's.
    line2_->setGeometry(rect());
    shape1_->setGeometry(rect());
}

}  // namespace kestal
