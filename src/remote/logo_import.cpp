/*
 * Works out the geometry of the import and makes its previews, with no window of its own.
 * ImportSelection takes press(), then move(), then release(), which yields the rectangle to cut
 * from the picture. aspectPreview() and fillPreview() each turn such a cut into a 96 x 48 picture,
 * and logoOfPreview() makes a preview the logo.
 */
#include "logo_import.h"

#include "common/number_text.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kestal {

namespace {

QImage blackPreview() {
    QImage preview(kLogoWidth, kLogoHeight, QImage::Format_RGB32);
    preview.fill(Qt::black);
    return preview;
}

// Nearest-pixel scaling, so every preview pixel is one of the picture's.
QImage scaledTo(const QImage& cut, int width, int height) {
    return cut.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace

QPoint importPictureOrigin(const QSize& viewportInside, const QSize& picture) {
    if (picture.width() < viewportInside.width() && picture.height() < viewportInside.height())
        return {(viewportInside.width() - picture.width()) / 2,
                (viewportInside.height() - picture.height()) / 2};
    return {0, 0};
}

ImportViewLayout layOutImportView(const QSize& windowInside, const QSize& needed, const QSize& bars) {
    ImportViewLayout layout;
    int availW = windowInside.width();
    int availH = windowInside.height();
    // In a 200 x 100 window with bars of 10, a need of 195 x 120 first calls for the vertical bar
    // alone; that leaves 190 across, so the horizontal bar follows and the viewport is 190 x 90.
    layout.horizontalBar = needed.width() > availW;
    if (layout.horizontalBar)
        availH -= bars.height();
    layout.verticalBar = needed.height() > availH;
    if (layout.verticalBar) {
        availW -= bars.width();
        // The vertical bar's width can make the horizontal one needed after all.
        if (!layout.horizontalBar && needed.width() > availW) {
            layout.horizontalBar = true;
            availH -= bars.height();
        }
    }
    layout.viewport = QSize(availW, availH);
    return layout;
}

void ImportSelection::press(const QPointF& at) {
    dragging_ = true;
    anchor_ = at;
    current_ = at;
    // A click without a drag keeps this zero size, and release() then returns nothing.
    outline_.setSize({0, 0});
}

void ImportSelection::move(const QPointF& at) {
    current_ = QPointF(std::clamp<qreal>(at.x(), 0, picture_.width()),
                       std::clamp<qreal>(at.y(), 0, picture_.height()));
    if (!dragging_)
        return;
    outline_.setSize({std::abs(current_.x() - anchor_.x()), std::abs(current_.y() - anchor_.y())});
    outlineShown_ = true;
    // From an anchor at (50, 40) to (20, 10) the outline is 30 x 30 with its corner at (20, 10). A
    // flat drag leaves the corner where it was.
    if (current_.x() != anchor_.x() && current_.y() != anchor_.y())
        outline_.moveTopLeft({std::min(current_.x(), anchor_.x()), std::min(current_.y(), anchor_.y())});
}

std::optional<QRect> ImportSelection::release() {
    dragging_ = false;
    // Left and width are rounded apart: on a picture 11 wide, 3.5 and 7.5 become 4 and 8, which
    // ends at 12.
    const QRect cut(int(roundHalfEven(outline_.left())), int(roundHalfEven(outline_.top())),
                    int(roundHalfEven(outline_.width())), int(roundHalfEven(outline_.height())));
    if (cut.width() < kImportLeastSide || cut.height() < kImportLeastSide)
        return std::nullopt;
    // Two halves rounded up can reach one pixel past the picture.
    return cut.intersected(QRect(QPoint(0, 0), picture_));
}

QImage aspectPreview(const QImage& cut) {
    QImage preview = blackPreview();
    const int width = cut.width();
    const int height = cut.height();
    if (width <= 0 || height <= 0)
        return preview;
    QPainter painter(&preview);
    if (height > width) {
        // A cut of 100 x 200 gives w = 24, drawn from x = 36. A sliver of 2 x 200 gives 0, and the
        // preview stays black.
        const int w = kLogoHeight * width / height;
        if (w > 0)
            painter.drawImage((kLogoWidth - w) / 2, 0, scaledTo(cut, w, kLogoHeight));
    } else {
        // A cut of 100 x 100 gives h = 96 and a top of -24, so 24 rows are clipped above and
        // below.
        const int h = kLogoWidth * height / width;
        if (h > 0)
            painter.drawImage(0, (kLogoHeight - h) / 2, scaledTo(cut, kLogoWidth, h));
    }
    return preview;
}

QImage fillPreview(const QImage& cut) {
    if (cut.isNull())
        return blackPreview();
    return scaledTo(cut, kLogoWidth, kLogoHeight).convertToFormat(QImage::Format_RGB32);
}

LogoImage logoOfPreview(const QImage& preview) {
    LogoImage logo(kLogoUnlit);
    QPainter painter(&logo.pixels());
    // A preview already 96 x 48 is drawn pixel for pixel.
    painter.drawImage(QRect(0, 0, kLogoWidth, kLogoHeight), preview);
    return logo;
}

}  // namespace kestal
