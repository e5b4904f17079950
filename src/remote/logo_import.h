#pragma once
// The import of a picture larger than the logo: where the picture sits in the scrolling view, which
// scroll bars the view needs, the rectangle the user drags over the picture, and the two 96 x 48
// previews of the part selected, one keeping its proportions and one stretched.
#include "logo_image.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <optional>

namespace kestal {

// Set when the import has finished, by "Import" or by closing its window; Open waits for it and clears it.
inline bool gLogoImportDone = false;

// Where the picture first sits in the viewport: centred when it is narrower and lower than the viewport's
// inside, else at the top left.
QPoint importPictureOrigin(const QSize& viewportInside, const QSize& picture);

// The scroll bars a window needs to show a viewport around a picture, and the viewport's size then.
struct ImportViewLayout {
    bool horizontalBar = false;
    bool verticalBar = false;
    QSize viewport;
};
// `needed` is the picture with the viewport's border; `bars` the horizontal bar's height and the
// vertical bar's width.
ImportViewLayout layOutImportView(const QSize& windowInside, const QSize& needed, const QSize& bars);

// The rectangle dragged over the picture, in picture pixels. A drag in any direction gives the same
// rectangle, and the pointer counts only within the picture.
class ImportSelection {
  public:
    explicit ImportSelection(const QSize& picture) : picture_(picture) {}

    void press(const QPointF& at);
    void move(const QPointF& at);
    // The rectangle to cut, rounded to whole pixels; none when narrower or lower than 2 pixels.
    std::optional<QRect> release();

    bool dragging() const { return dragging_; }
    // The outline as drawn over the picture.
    QRectF outline() const { return outline_; }
    bool outlineShown() const { return outlineShown_; }

  private:
    QSize picture_;
    bool dragging_ = false;
    bool outlineShown_ = false;
    QPointF anchor_;
    QPointF current_;
    QRectF outline_;
};

inline constexpr int kImportLeastSide = 2;

// The selection with its proportions kept: it fills the height, centred across, or the width, centred
// down, where a part taller than the preview shows its middle band. Black around it.
QImage aspectPreview(const QImage& cut);
// The selection stretched over the whole 96 x 48.
QImage fillPreview(const QImage& cut);
// A 96 x 48 preview as the logo image.
LogoImage logoOfPreview(const QImage& preview);

}  // namespace kestal
