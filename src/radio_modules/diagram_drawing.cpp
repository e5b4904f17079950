/*
 * Paints a cell model as wiring diagrams in twips, onto preview images or a surface the caller
 * brings. One painter object serves a whole run: on creation it settles the columns, the room for
 * names, the time and the page count. For each page it then takes a QPainter from the surface,
 * writes the title and draws the page's units from top to bottom, shortening a unit's names just
 * before its boxes. Drawing stops at the first page for which the surface gives no painter. The
 * model and title are held by reference, so they have to outlive the run.
 */
#include "diagram_drawing.h"

#include "common/design_font.h"
#include "common/wall_clock.h"
#include "diagram_layout.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <memory>

namespace kestal::radio {

namespace {

// Top edges of a page's first row of boxes. The first printed page starts 300 twips lower than the
// later ones, while preview pages all start at 900.
constexpr double kPreviewFirstRow = 900;
constexpr double kPrintedFirstRow = 1100;
constexpr double kPrintedLaterRow = 800;
constexpr double kPreviewPitch = 2500;
constexpr double kPrintedPitch = 2450;
// The bus runs 500 above a row of boxes, so a link unit's lower bus lies 2400 - 500 = 1900 below
// the top of its upper row, the figure drawLinkUnit() uses.
constexpr double kLowerRowOffset = 2400;
constexpr double kBoxSize = 1000;
// Channel dots stand 200 apart: the fourth lies at 800 in a plain box of 1000, the eighth at 1600
// in a tall box of 1800.
constexpr double kTallBox = 1.8;
constexpr double kDotRadius = 50;
constexpr double kTwipsPerPoint = 20;
constexpr int kBoxesPerRow = 4;
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 255, 0);

// Holds what stays the same for all pages of one run. Members are initialised in the order of
// their declaration, so font_ must stay ahead of metrics_, and surface_ ahead of printer_.
class DiagramPainter {
  public:
    DiagramPainter(const DiagramCellModel& cells, const DiagramTitle& title, DiagramSurface& surface)
        : cells_(cells),
          title_(title),
          surface_(surface),
          font_(diagramFont()),
          metrics_(font_),
          printer_(surface.isPrinter()),
          printedAt_(title.printedAt.isValid() ? title.printedAt : localDateTime()),
          pageCount_(diagramPageCount(cells.diagramUnitCount(), cells.linkMapMode)) {
        // On a page 16000 wide a column is 3600, which leaves 2300 for a name. Names start 1100
        // right of their box's left edge and so end by 3400, where the next box's lead runs 200
        // before that box.
        const ColumnLayout layout = layoutColumns(surface_.pageWidth());
        columnX_ = layout.x;
        nameRoom_ = layout.width - kColumnReserve;
    }

    int pageCount() const { return pageCount_; }

    // Draws page `page` (from 1) with its units; false when the surface gave no painter.
    bool drawPage(int page) {
        if (!startPage(page))
            return false;
        // With four receivers to a page, page 2 covers units 4 to 7, and the last page ends at the
        // unit count. A model without units still has one page, which gets just its title.
        const int perPage = unitsPerPage(cells_.linkMapMode);
        const int first = (page - 1) * perPage;
        const int end = std::min(first + perPage, cells_.diagramUnitCount());
        // Boxes are numbered from the first page on: every unit before this page drew its boxes.
        boxNumber_ = first * (cells_.linkMapMode ? 2 * kBoxesPerRow : kBoxesPerRow);
        const double pitch = printer_ ? kPrintedPitch : kPreviewPitch;
        const double y0 = page == 1 ? (printer_ ? kPrintedFirstRow : kPreviewFirstRow)
                                    : (printer_ ? kPrintedLaterRow : kPreviewFirstRow);
        // A link unit fills two rows, so its pitch is doubled. Four receivers of a preview page
        // start at 900, 3400, 5900 and 8400; a tall box in the last row ends at 10200, above the
        // title at 10715 on a page 11906 high.
        for (int unit = first, row = 0; unit < end; ++unit, ++row) {
            shownCells_ = shownCellsOf(unit);
            if (cells_.linkMapMode)
                drawLinkUnit(y0 + row * 2 * pitch, unit);
            else
                drawReceiverRow(y0 + row * pitch, unit);
        }
        return true;
    }

  private:
    bool startPage(int page) {
        painter_ = surface_.beginPage(page);
        if (!painter_)
            return false;
        // Set for each page, since the surface may hand out a new painter every time.
        painter_->setFont(font_);
        printPageTitle(page);
        return true;
    }

    // Text with its top-left corner at (x, y), as the drawing places it.
    void text(double x, double y, const QString& s, const QColor& colour = Qt::black) {
        painter_->setPen(colour);
        // drawText() places the baseline, so the ascent is added to make y the top edge.
        painter_->drawText(QPointF(x, y + QFontMetricsF(painter_->font()).ascent()), s);
    }
    double width(const QString& s) const { return QFontMetricsF(painter_->font()).horizontalAdvance(s); }
    double height() const { return QFontMetricsF(painter_->font()).height(); }

    // Writes two bold lines from nine tenths of the page height down. The plain font is put back
    // at the end because width() and height() measure with the font the painter holds, and the
    // boxes place their texts by them.
    void printPageTitle(int page) {
        QFont bold = font_;
        bold.setBold(true);
        painter_->setFont(bold);
        const double y = 0.9 * surface_.pageHeight();
        QString first = cells_.linkMapMode ? QStringLiteral("KIVO KIVLINK setup:")
                                           : QStringLiteral("KIVO KIV4 setup: House No ") + title_.house;
        if (!title_.projectName.isEmpty())
            first += QStringLiteral(" for ") + title_.projectName;
        const QDateTime& now = printedAt_;
        const QLocale locale = QLocale::system();
        text(250, y, first);
        text(250, y + height(),
             QStringLiteral("Page %1 of %2 printed on %3 at %4")
                 .arg(page)
                 .arg(pageCount_)
                 .arg(locale.toString(now.date(), QLocale::ShortFormat),
                      locale.toString(now.time(), QLocale::LongFormat)));
        painter_->setFont(font_);
    }

    // Runs from the first box's lead to the left edge of the unit symbol. A pen of width 0 stays
    // one device pixel wide at any scale.
    void drawBus(double y) {
        painter_->setPen(QPen(Qt::black, 0));
        painter_->drawLine(QPointF(columnX_[0] - 200, y - 500), QPointF(columnX_[3] + 1700, y - 500));
    }

    // The receiver or link unit symbol with "Rx n"; the height of that text.
    double drawUnitSymbol(double y, int unit) {
        painter_->setPen(QPen(kBlue, 0));
        painter_->setBrush(Qt::NoBrush);
        painter_->drawRect(QRectF(columnX_[3] + 1700, y - 700, 800, 400));
        const QString rx = QStringLiteral("Rx %1").arg(unit + 1);
        text(columnX_[3] + 2100 - width(rx) / 2, y - 500 - height() / 2, rx);
        return height();
    }

    // Box c shows the slots from c * 8 + 1 on, so box 2 takes slots 17 to 24. shownCells_ must
    // already hold this unit's cells.
    void drawReceiverRow(double y, int unit) {
        for (int c = 0; c < 4; ++c)
            drawBox(columnX_[c], y, c, c * kChannelsPerBox + 1);
        drawBus(y);
        const double hRx = drawUnitSymbol(y, unit);
        text(columnX_[3] + 2600, y - 500 - hRx / 2, cells_.unitLabels[unit]);
    }

    void drawLinkUnit(double y, int unit) {
        for (int c = 0; c < 4; ++c)
            drawBox(columnX_[c], y, c, c * kChannelsPerBox + 1);
        for (int c = 0; c < 4; ++c)
            drawBox(columnX_[c], y + kLowerRowOffset, c + 4, (c + 4) * kChannelsPerBox + 1);
        drawBus(y);
        painter_->setPen(QPen(Qt::black, 0));
        // The lower row's bus, then the line that takes it up the left side to the lead of the
        // first upper box, which carries it on to the main bus.
        painter_->drawLine(QPointF(columnX_[0] - 200, y + 1900), QPointF(columnX_[3] - 200, y + 1900));
        painter_->drawLine(QPointF(columnX_[0] - 200, y + 1900), QPointF(columnX_[0] - 200, y));
        const double hRx = drawUnitSymbol(y, unit);
        const QStringList lines = unitLabelLines(cells_.unitLabels[unit]);
        const double hL = height();
        if (lines.size() == 2) {
            // The two lines are moved half a line up and down from the place of a single one, so
            // the pair stays centred on the symbol.
            text(columnX_[3] + 2600, y - 500 - hRx / 2 - hL / 2, lines[0]);
            text(columnX_[3] + 2600, y - 500 - hRx / 2 + hL / 2, lines[1]);
        } else {
            text(columnX_[3] + 2600, y - 500 - hRx / 2, lines[0]);
        }
    }

    // The unit's cells as drawn: names cut to the room their column leaves.
    QList<MapCell> shownCellsOf(int unit) const {
        // A copy is shortened, so the model keeps its full names for other pages and runs.
        QList<MapCell> shown = cells_.mapCells[unit];
        for (MapCell& cell : shown)
            cell.names = shortenedName(cell.names, nameRoom_, [this](const QString& text) {
                return metrics_.horizontalAdvance(text);
            });
        return shown;
    }

    // Draws one box with its channels and its lead up to the bus. The outline is dotted when none
    // of the eight slots is used, and the box grows to eight channels as soon as one of the last
    // four is. firstSlot counts from 1, so the highest index read is 32 for a receiver and 64 for
    // a link unit, the last entry of the unit's list.
    void drawBox(double x, double y, int address, int firstSlot) {
        ++boxNumber_;
        const QList<MapCell>& cells = shownCells_;
        int channels = 4;
        bool used = false;
        for (int j = 1; j <= kChannelsPerBox; ++j) {
            if (cells[firstSlot + j - 1].used()) {
                used = true;
                if (j > 4)
                    channels = kChannelsPerBox;
            }
        }
        const double w = kBoxSize;
        const double h = kBoxSize;
        painter_->setPen(QPen(kBlue, 0, used ? Qt::SolidLine : Qt::DotLine));
        painter_->setBrush(Qt::NoBrush);
        painter_->drawRect(QRectF(x, y, w, channels == kChannelsPerBox ? h * kTallBox : h));
        for (int j = 1; j <= channels; ++j) {
            const MapCell& cell = cells[firstSlot + j - 1];
            const double yj = y + j * h / 5;
            // Chosen anew for each dot, because text() leaves its own pen in the painter.
            painter_->setPen(QPen(Qt::black, 0));
            painter_->setBrush(cell.used() ? kGreen : QColor(Qt::white));
            painter_->drawEllipse(QPointF(x + w, yj), kDotRadius, kDotRadius);
            painter_->setBrush(Qt::NoBrush);
            const QString channel = QStringLiteral("Ch %1: ").arg(j);
            const double textY = yj - height() / 2;
            text(x + w - 900, textY, channel);
            text(x + w - 900 + width(channel), textY, cell.address);
            text(x + w + 100, yj - height() / 2, cell.names);
        }
        const QString title = QStringLiteral("%1: Box %2").arg(boxNumber_).arg(address);
        // Centred 200 above the box, between its top edge and the bus.
        text(x + w / 2 - width(title) / 2, y + h / 2 - 700 - height() / 2, title, kBlue);
        painter_->setPen(QPen(Qt::black, 0));
        painter_->drawEllipse(QPointF(x, y + h / 2), kDotRadius, kDotRadius);
        painter_->drawLine(QPointF(x, y + h / 2), QPointF(x - 200, y + h / 2));
        painter_->drawLine(QPointF(x - 200, y + h / 2), QPointF(x - 200, y - 500));
    }

    const DiagramCellModel& cells_;
    const DiagramTitle& title_;
    DiagramSurface& surface_;
    const QFont font_;
    const QFontMetricsF metrics_;
    const bool printer_;
    // Taken once, so a long run gives the same time on each page.
    const QDateTime printedAt_;
    const int pageCount_;
    std::array<int, 4> columnX_{};
    double nameRoom_ = 0;
    QList<MapCell> shownCells_;  // of the unit being drawn
    int boxNumber_ = 0;
    // Borrowed from the surface by startPage(), which has to succeed before anything is drawn or
    // measured with it.
    QPainter* painter_ = nullptr;
};

constexpr double kTwipsPerInch = 1440;

// One page of the preview as an image.
class ImageSurface final : public DiagramSurface {
  public:
    // At 96 dots per inch one pixel stands for 15 twips, so an image 1200 pixels wide is a page of
    // 18000 twips. A new QImage has undefined content, hence the fill.
    ImageSurface(const QSize& size, double dotsPerInch)
        : scale_(dotsPerInch / kTwipsPerInch), page_(size, QImage::Format_RGB32) {
        page_.fill(Qt::white);
    }

    bool isPrinter() const override { return false; }
    double pageWidth() const override { return page_.width() / scale_; }
    double pageHeight() const override { return page_.height() / scale_; }
    // The page number is not needed, as drawDiagramPage() makes a new surface for each image.
    QPainter* beginPage(int) override {
        painter_ = std::make_unique<QPainter>(&page_);
        painter_->setRenderHint(QPainter::Antialiasing);
        painter_->scale(scale_, scale_);
        return painter_.get();
    }
    // Ends the painter before the image is handed out. Without a page drawn there is no painter,
    // and the image is plain white.
    QImage finished() {
        painter_.reset();
        return page_;
    }

  private:
    double scale_;
    QImage page_;
    // Declared after page_ so that it is destroyed first, while the image it paints on still
    // exists.
    std::unique_ptr<QPainter> painter_;
};

}  // namespace

// The size is set in pixels, which are the painter's own units. These are twips here, so text
// scales with the drawing and its measurements come out in twips.
QFont diagramFont() {
    QFont font = designFont();
    // The drawing is laid out for the design size, whatever size the windows use.
    font.setPixelSize(static_cast<int>(std::lround(kDesignPointSize * kTwipsPerPoint)));
    return font;
}

// A page number outside the diagram gives a plain white image. Each call has its own painter
// object, so pages share one printing time just when title.printedAt is valid.
QImage drawDiagramPage(const DiagramCellModel& cells, const DiagramTitle& title, int page,
                       const QSize& pageSize, double dotsPerInch) {
    ImageSurface surface(pageSize, dotsPerInch);
    DiagramPainter painter(cells, title, surface);
    if (page >= 1 && page <= painter.pageCount())
        painter.drawPage(page);
    return surface.finished();
}

// The progress function may be empty. It is told of a page before the painter is asked for, so it
// also hears of the page at which the run stops.
void drawDiagram(const DiagramCellModel& cells, const DiagramTitle& title, DiagramSurface& surface,
                 const DiagramProgress& progress) {
    DiagramPainter painter(cells, title, surface);
    for (int page = 1; page <= painter.pageCount(); ++page) {
        if (progress)
            progress(page, painter.pageCount());
        if (!painter.drawPage(page))
            return;
    }
}

}  // namespace kestal::radio
