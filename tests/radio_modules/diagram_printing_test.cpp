// A wiring diagram printed to a PDF file: A4 landscape pages, as many as the units need, with the
// titles, unit labels, box titles and cells a reader finds in it.
#include "diagram_printing.h"
#include "common/printer_dialog.h"
#include "diagram_layout.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kestal;
using namespace kestal::radio;

namespace {

// Waits for the program to end and returns only its standard output. A program that cannot be
// started gives an empty string, so the checks that look for text in the result fail rather than
// pass.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Box labels count down from 255, so unit 1 is "255/1" and unit 5 is "251/1"; link labels count up
// from 1. The two filled cells go into the first unit, so `units` must be at least 1.
DiagramCellModel model(bool link, int units) {
    DiagramCellModel cells;
    cells.linkMapMode = link;
    for (int u = 0; u < units; ++u) {
        cells.unitLabels.append(link ? QStringLiteral("KIVLink %1 (1003/%1)").arg(u + 1)
                                     : QStringLiteral("%1/1").arg(255 - u));
        // One entry more than there are slots, so that a slot number from 1 to slotCount() is also
        // its index in the list.
        cells.mapCells.append(QList<MapCell>(cells.slotCount() + 1));
    }
    cells.mapCells[0][3] = {"3:2", "Hall-Lamps"};
    cells.mapCells[0][14] = {"7:6", "Kitchen-Spots"};
    return cells;
}

}  // namespace

TEST(DiagramPrintingTest, PrintedPagesAreA4LandscapeWithWhatTheyDraw) {
    QTemporaryDir dir;
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("KEEP_PDF"));
    struct Case {
        bool link;
        int units;
        int pages;
    };
    // The page counts fit four boxes or two link units to a page: 5 boxes need 2 pages and 17 need
    // 5, while exactly 4 still fit on one and 3 link units run over to a second.
    for (const Case& c : {Case{false, 5, 2}, Case{true, 3, 2}, Case{false, 17, 5}, Case{false, 4, 1}}) {
        const QString pdf = dir.filePath(QStringLiteral("map%1-%2.pdf").arg(c.link).arg(c.units));
        QList<std::pair<int, int>> told;
        ASSERT_TRUE(printDiagram(model(c.link, c.units), {.house = "12", .projectName = "", .printedAt = {}},
                                 PrinterTarget{.printerName = {}, .pdfFile = pdf},
                                 [&told](int page, int pages) {
                                     told.append({page, pages});
                                 }));
        QList<std::pair<int, int>> expectedTold;
        for (int page = 1; page <= c.pages; ++page)
            expectedTold.append({page, c.pages});
        EXPECT_EQ(told, expectedTold);  // before each page, for the progress of a long printout
        const QString info = run("pdfinfo", {pdf});
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+" + QString::number(c.pages) + "\\n")))
            << info.toStdString();
        // A4 landscape is about 841.9 by 595.3 points, so the width may be reported as 841 or 842,
        // with or without decimals.
        EXPECT_TRUE(
            info.contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts \\(A4\\)")))
            << info.toStdString();
        const QString text = run("pdftotext", {"-layout", pdf, "-"});
        const QString title = c.link ? "KIVO KIVLINK setup:" : "KIVO KIV4 setup: House No 12";
        // The title stands once on each page, so its count must equal the number of pages.
        EXPECT_EQ(text.count(title), c.pages) << text.toStdString();
        // Both places take the page count, so this looks for the last page's line, such as "Page 5
        // of 5 printed on" for 17 boxes.
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %1 printed on").arg(c.pages)));
        EXPECT_TRUE(text.contains("Rx " + QString::number(c.units)));
        EXPECT_TRUE(text.contains("3:2"));
        EXPECT_TRUE(text.contains("Hall-Lamps"));
        EXPECT_TRUE(text.contains("7:6"));
        EXPECT_TRUE(text.contains(c.link ? "1: Box 0" : "5: Box 0"));
        if (c.link) {
            EXPECT_TRUE(text.contains("KIVLink 1"));
            EXPECT_TRUE(text.contains("(1003/1)"));
            EXPECT_FALSE(text.contains("KIVLink 1 (1003/1)"));  // split onto two lines
        } else {
            EXPECT_TRUE(text.contains("255/1"));
        }
    }
}

// The preview's pages, each drawn alone.
QList<QImage> previewPages(const DiagramCellModel& cells, const DiagramTitle& title, const QSize& size) {
    QList<QImage> pages;
    for (int page = 1; page <= diagramPageCount(cells.diagramUnitCount(), cells.linkMapMode); ++page)
        pages.append(drawDiagramPage(cells, title, page, size, 96));
    return pages;
}

// Every page of a diagram drawn in turn on images, as a printout draws them.
class PagesInTurn final : public DiagramSurface {
  public:
    // The surface is measured in units of 1/15 dot, so an image 1100 dots wide is 16500 units
    // wide. The painter's scale of 1/15 in beginPage() brings the drawing back to dots, and both
    // factors must change together.
    explicit PagesInTurn(const QSize& size) : size_(size) {}
    bool isPrinter() const override { return false; }
    double pageWidth() const override { return size_.width() * 15.0; }  // 96 dots per inch
    double pageHeight() const override { return size_.height() * 15.0; }
    QPainter* beginPage(int page) override {
        // The painter works on the last image of the list, and appending may move the images, so
        // it has to end before the list grows. The pointer returned for the page before is dead
        // from here on.
        painter_.reset();
        pages.append(QImage(size_, QImage::Format_RGB32));
        pages.last().fill(Qt::white);
        painter_ = std::make_unique<QPainter>(&pages.last());
        painter_->setRenderHint(QPainter::Antialiasing);
        painter_->scale(1 / 15.0, 1 / 15.0);
        pageNumbers.append(page);
        return painter_.get();
    }
    // Ends the painting of the last page, which no further beginPage() would do; call it before
    // reading the images.
    void finish() { painter_.reset(); }

    QList<QImage> pages;
    QList<int> pageNumbers;

  private:
    QSize size_;
    // Declared after the images, so it is destroyed before the image it paints on.
    std::unique_ptr<QPainter> painter_;
};

TEST(DiagramPrintingTest, PreviewPagesGrowWithTheUnits) {
    for (const auto& [units, pages] : {std::pair{17, 5}, std::pair{8, 2}, std::pair{1, 1}}) {
        const QList<QImage> images = previewPages(
            model(false, units), {.house = "12", .projectName = "Villa", .printedAt = {}}, QSize(1000, 700));
        ASSERT_EQ(images.size(), pages) << units;
        for (const QImage& page : images) {
            EXPECT_EQ(page.size(), QSize(1000, 700));
            EXPECT_NE(page.pixel(page.width() - 1, page.height() - 1), QColor(Qt::black).rgb());
            EXPECT_GT(QColor(page.pixel(0, 0)).lightness(), 200);  // the page is white where nothing is drawn
        }
        // Something is drawn: the blue boxes.
        EXPECT_TRUE(std::any_of(images.begin(), images.end(), [](const QImage& page) {
            // Looking at every second row is enough to meet a box, and the search stops at the
            // first clearly blue dot.
            for (int y = 0; y < page.height(); y += 2)
                for (int x = 0; x < page.width(); ++x)
                    if (const QRgb p = page.pixel(x, y); qBlue(p) > 200 && qRed(p) < 150 && qGreen(p) < 150)
                        return true;
            return false;
        }));
    }
}

// A page drawn alone, when its tab is first chosen, is the very page the whole diagram gives in turn:
// its units, its box numbers, its names cut to their column and the one date and time of all titles.
TEST(DiagramPrintingTest, APageDrawnAloneIsThatPageOfTheWholeDiagram) {
    // A fixed time, so that the two ways of drawing cannot differ by the moment at which they ran.
    const DiagramTitle title{
        .house = "12", .projectName = "Villa", .printedAt = QDateTime(QDate(2027, 3, 5), QTime(7, 4, 59))};
    for (const bool link : {false, true}) {
        // Five link units and eleven boxes both come to three pages, the last one only partly
        // filled.
        DiagramCellModel cells = model(link, link ? 5 : 11);
        // Each unit gets its name in another slot than the unit before, going back to slot 1 after
        // the last: unit index 0 uses slot 1, index 1 slot 2. The 90 wide letters make the name
        // too long for its column.
        for (int u = 0; u < cells.diagramUnitCount(); ++u)
            cells.mapCells[u][u % cells.slotCount() + 1] = {
                QStringLiteral("%1:3").arg(u), QStringLiteral("Room %1-").arg(u) + QString(90, u'W')};
        PagesInTurn whole(QSize(1100, 780));
        drawDiagram(cells, title, whole);
        whole.finish();
        ASSERT_EQ(whole.pageNumbers, (QList<int>{1, 2, 3})) << link;
        for (int page = 1; page <= whole.pages.size(); ++page)
            EXPECT_EQ(drawDiagramPage(cells, title, page, QSize(1100, 780), 96), whole.pages[page - 1])
                << "page " << page << (link ? " of the link map" : "");
    }
}
