#include "diagram_drawing.h"

#include "common/design_font.h"
#include "diagram_layout.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <memory>

namespace kestal::radio {

namespace {

constexpr double kPreviewFirstRow = 900;
constexpr double kPrintedFirstRow = 1100;
constexpr double kPrintedLaterRow = 800;
constexpr double kPreviewPitch = 2500;
constexpr double kPrintedPitch = 2450;
constexpr double kLowerRowOffset = 2400;
constexpr double kBoxSize = 1000;
constexpr double kTallBox = 1.8;
constexpr double kDotRadius = 50;
constexpr double kTwipsPerPoint = 20;
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 255, 0);

class DiagramPainter {
  public:
    DiagramPainter(const DiagramCellModel& cells, const DiagramTitle& title, DiagramSurface& surface)
        : cells_(cells), title_(title), surface_(surface) {
        font_ = designFont();
        // The drawing is laid out for the design size, whatever size the windows use.
        font_.setPixelSize(static_cast<int>(std::lround(kDesignPointSize * kTwipsPerPoint)));
    }

    void draw() {
        const ColumnLayout layout = layoutColumns(surface_.pageWidth());
        columnX_ = layout.x;
        shownCells_ = cells_.mapCells;
        const QFontMetricsF metrics(font_);
        for (QList<MapCell>& unit : shownCells_) {
            for (MapCell& cell : unit)
                cell.names =
                    shortenedName(cell.names, layout.width - kColumnReserve,
                                  [&](const QString& text) { return metrics.horizontalAdvance(text); });
        }
        const bool printer = surface_.isPrinter();
        const double pitch = printer ? kPrintedPitch : kPreviewPitch;
        const int perPage = unitsPerPage(cells_.linkMapMode);
        pageCount_ = diagramPageCount(cells_.diagramUnitCount(), cells_.linkMapMode);
        int page = 1;
        if (!startPage(page))
            return;
        double y0 = printer ? kPrintedFirstRow : kPreviewFirstRow;
        int row = 0;
        for (int unit = 0; unit < cells_.diagramUnitCount(); ++unit) {
            if (cells_.linkMapMode)
                drawLinkUnit(y0 + row * 2 * pitch, unit);
            else
                drawReceiverRow(y0 + row * pitch, unit);
            if ((unit + 1) % perPage == 0 && unit + 1 < cells_.diagramUnitCount()) {
                if (!startPage(++page))
                    return;
                y0 = printer ? kPrintedLaterRow : kPreviewFirstRow;
                row = 0;
            } else {
                ++row;
            }
        }
    }

  private:
    bool startPage(int page) {
        painter_ = surface_.beginPage(page);
        if (!painter_)
            return false;
        painter_->setFont(font_);
        printPageTitle(page);
        return true;
    }

    // Text with its top-left corner at (x, y), as the drawing places it.
    void text(double x, double y, const QString& s, const QColor& colour = Qt::black) {
        painter_->setPen(colour);
        painter_->drawText(QPointF(x, y + QFontMetricsF(painter_->font()).ascent()), s);
    }
    double width(const QString& s) const { return QFontMetricsF(painter_->font()).horizontalAdvance(s); }
    double height() const { return QFontMetricsF(painter_->font()).height(); }

    void printPageTitle(int page) {
        QFont bold = font_;
        bold.setBold(true);
        painter_->setFont(bold);
        const double y = 0.9 * surface_.pageHeight();
        QString first = cells_.linkMapMode ? QStringLiteral("KIVO KIVLINK setup:")
                                           : QStringLiteral("KIVO KIV4 setup: House No ") + title_.house;
        if (!title_.projectName.isEmpty())
            first += QStringLiteral(" for ") + title_.projectName;
        const QDateTime now = QDateTime::currentDateTime();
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

    void drawReceiverRow(double y, int unit) {
        for (int c = 0; c < 4; ++c)
            drawBox(columnX_[c], y, c, unit, c * kChannelsPerBox + 1);
        drawBus(y);
        const double hRx = drawUnitSymbol(y, unit);
        text(columnX_[3] + 2600, y - 500 - hRx / 2, cells_.unitLabels[unit]);
    }

    void drawLinkUnit(double y, int unit) {
        for (int c = 0; c < 4; ++c)
            drawBox(columnX_[c], y, c, unit, c * kChannelsPerBox + 1);
        for (int c = 0; c < 4; ++c)
            drawBox(columnX_[c], y + kLowerRowOffset, c + 4, unit, (c + 4) * kChannelsPerBox + 1);
        drawBus(y);
        painter_->setPen(QPen(Qt::black, 0));
        painter_->drawLine(QPointF(columnX_[0] - 200, y + 1900), QPointF(columnX_[3] - 200, y + 1900));
        painter_->drawLine(QPointF(columnX_[0] - 200, y + 1900), QPointF(columnX_[0] - 200, y));
        const double hRx = drawUnitSymbol(y, unit);
        const QStringList lines = unitLabelLines(cells_.unitLabels[unit]);
        const double hL = height();
        if (lines.size() == 2) {
            text(columnX_[3] + 2600, y - 500 - hRx / 2 - hL / 2, lines[0]);
            text(columnX_[3] + 2600, y - 500 - hRx / 2 + hL / 2, lines[1]);
        } else {
            text(columnX_[3] + 2600, y - 500 - hRx / 2, lines[0]);
        }
    }

    void drawBox(double x, double y, int address, int unit, int firstSlot) {
        ++boxNumber_;
        const QList<MapCell>& cells = shownCells_[unit];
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
        text(x + w / 2 - width(title) / 2, y + h / 2 - 700 - height() / 2, title, kBlue);
        painter_->setPen(QPen(Qt::black, 0));
        painter_->drawEllipse(QPointF(x, y + h / 2), kDotRadius, kDotRadius);
        painter_->drawLine(QPointF(x, y + h / 2), QPointF(x - 200, y + h / 2));
        painter_->drawLine(QPointF(x - 200, y + h / 2), QPointF(x - 200, y - 500));
    }

    const DiagramCellModel& cells_;
    const DiagramTitle& title_;
    DiagramSurface& surface_;
    QFont font_;
    std::array<int, 4> columnX_{};
    QList<QList<MapCell>> shownCells_;
    int pageCount_ = 1;
    int boxNumber_ = 0;
    QPainter* painter_ = nullptr;
};

constexpr double kTwipsPerInch = 1440;

class ImageSurface final : public DiagramSurface {
  public:
    ImageSurface(const QSize& size, double dotsPerInch) : size_(size), scale_(dotsPerInch / kTwipsPerInch) {}
    ~ImageSurface() override { painter_.reset(); }

    bool isPrinter() const override { return false; }
    double pageWidth() const override { return size_.width() / scale_; }
    double pageHeight() const override { return size_.height() / scale_; }
    QPainter* beginPage(int) override {
        painter_.reset();
        QImage page(size_, QImage::Format_RGB32);
        page.fill(Qt::white);
        pages_.append(page);
        painter_ = std::make_unique<QPainter>(&pages_.last());
        painter_->setRenderHint(QPainter::Antialiasing);
        painter_->scale(scale_, scale_);
        return painter_.get();
    }
    QList<QImage> finished() {
        painter_.reset();
        return pages_;
    }

  private:
    QSize size_;
    double scale_;
    QList<QImage> pages_;
    std::unique_ptr<QPainter> painter_;
};

}  // namespace

QList<QImage> drawDiagramPages(const DiagramCellModel& cells, const DiagramTitle& title,
                               const QSize& pageSize, double dotsPerInch) {
    ImageSurface surface(pageSize, dotsPerInch);
    drawDiagram(cells, title, surface);
    return surface.finished();
}

void drawDiagram(const DiagramCellModel& cells, const DiagramTitle& title, DiagramSurface& surface) {
    DiagramPainter(cells, title, surface).draw();
}

}  // namespace kestal::radio
