/*
 * Shows the engine's current diagram on screen, one tab and one picture label per page. A preview
 * copies the model, title and sizes into pages_, builds all tabs and labels, and draws just the
 * first page; the others are drawn when their tab is first chosen and then kept as pixmaps. Tabs
 * and pictures share their index, so both lists must grow and shrink together. Printing and the
 * choice of printer are passed on to the engine, which holds a callback to this window while it is
 * shown so that the print button's caption can follow.
 */
#include "diagram_preview_window.h"

#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "diagram_drawing.h"
#include "diagram_layout.h"
#include "kiv_diagram.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>

namespace kestal::radio {

namespace {

constexpr int kWindowWidth = 12000;
constexpr int kWindowHeight = 9000;
constexpr int kButtonTop = 120;
constexpr int kButtonHeight = 375;
// Matches the constructor's layout: Command1 ends at 120 + 3015 = 3135, and 240 more is Command2's
// 3375.
constexpr int kButtonGap = 240;
constexpr int kTabTop = 600;
// Shares of the screen the tab strip and its pictures take.
constexpr double kTabWidthShare = 0.98;
// Covers the tab bar and the page below it together; showPages() takes the bar's height off for
// the page.
constexpr double kTabHeightShare = 0.88;
constexpr double kPictureWidthShare = 0.98;
constexpr double kTwipsPerInch = 1440;
// A page is drawn at least as tall as a printed one (A4 landscape), so that four receivers and the title
// never overlap; a smaller picture shows it scaled down.
constexpr double kMinimumPageTwips = 11906;

const QString kPictureName = QStringLiteral("Picture1_%1");

}  // namespace

DiagramPreviewWindow::DiagramPreviewWindow(QWidget* parent) : QWidget(parent) {
    // Closing deletes the window, and its tabs, pictures and page data go with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmKivDiagramOut"));
    setWindowTitle(QStringLiteral("KIV-4 Map"));
    // Qt::Window keeps this a window of its own even when it is given a parent.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));

    command1_ = placed(new QPushButton(QStringLiteral("Print to default printer"), this), "Command1", 120,
                       kButtonTop, 3015, kButtonHeight);
    command2_ = placed(new QPushButton(QStringLiteral("Choose Printer"), this), "Command2", 3375, kButtonTop,
                       1815, kButtonHeight);
    tabStrip1_ = new QTabBar(this);
    tabStrip1_->setObjectName(QStringLiteral("TabStrip1"));
    tabStrip1_->setExpanding(false);
    tabStrip1_->addTab(QStringLiteral("Receivers 1 to 4"));
    // Made before the first picture: sibling widgets stack in the order of their creation, so the
    // pictures lie on top of this frame.
    tabPage_ = new QFrame(this);
    tabPage_->setFrameShape(QFrame::StyledPanel);
    addPicture(0);

    connect(command1_, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(command2_, &QPushButton::clicked, this, [this] { Command2_Click(); });
    // Connected after the first tab is added, because adding it makes it current and would already
    // run TabStrip1_Click().
    connect(tabStrip1_, &QTabBar::currentChanged, this, [this](int index) { TabStrip1_Click(index); });

    // The design's tab strip fills the window below the buttons until a preview sizes it to the screen.
    const int left = twipsToPixels(120);
    const int top = twipsToPixels(kTabTop);
    tabStrip1_->setGeometry(left, top, width() - 2 * left, tabStrip1_->sizeHint().height());
    tabPage_->setGeometry(left, tabStrip1_->geometry().bottom() + 1, width() - 2 * left,
                          height() - tabStrip1_->geometry().bottom() - left);
    pictures_[0]->setGeometry(tabPage_->geometry().adjusted(left, left, -left, -left));
}

// The callback is held outside this window. During destruction ~QWidget() no longer reaches this
// class's hideEvent(), so it is dropped here as well.
DiagramPreviewWindow::~DiagramPreviewWindow() {
    frmKivDiagram::instance().setPrinterChanged(nullptr);
}

// Appends the label, so index must be the current size of pictures_. The pictures lie exactly over
// one another; the white fill makes each opaque, so a page scaled with its proportions kept leaves
// no strip where the one below shows through.
QLabel* DiagramPreviewWindow::addPicture(int index) {
    auto* picture = new QLabel(this);
    picture->setObjectName(kPictureName.arg(index));
    picture->setAutoFillBackground(true);
    QPalette white = picture->palette();
    white.setColor(QPalette::Window, Qt::white);
    picture->setPalette(white);
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pictures_.append(picture);
    return picture;
}

// The first tab and picture stay because showPages() uses them again. That picture is cleared
// since drawPicture() takes an existing pixmap as already drawn.
void DiagramPreviewWindow::removePages() {
    // Pages of an earlier preview must not show under this one's tabs.
    while (tabStrip1_->count() > 1)
        tabStrip1_->removeTab(tabStrip1_->count() - 1);
    while (pictures_.size() > 1)
        delete pictures_.takeLast();
    pictures_[0]->clear();
}

// Rebuilds the window for the engine's current model: old pages go first, then come the sizes, the
// page data, the tabs and labels, and last the first picture. pages_ has to be filled before
// drawPicture() reads it.
void DiagramPreviewWindow::showPages(const QString& path) {
    const frmKivDiagram& engine = frmKivDiagram::instance();
    const DiagramCellModel& cells = engine.cells();
    showPrinterCaption();
    {
        // Removing tabs can change the current one, and that signal would run TabStrip1_Click()
        // while the pages are being taken away.
        const QSignalBlocker quiet(tabStrip1_);
        removePages();
        tabStrip1_->setCurrentIndex(0);
    }
    setWindowTitle(QStringLiteral("KIV-4 Map for file ") + path);

    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect screenArea = screen->geometry();
    move(screenArea.topLeft());  // the frame's corner
    resize(screenArea.size());
    const int tabWidth = static_cast<int>(kTabWidthShare * screenArea.width());
    const int tabLeft = (screenArea.width() - tabWidth) / 2;
    const int tabHeight = static_cast<int>(kTabHeightShare * screenArea.height());
    const int tabTop = twipsToPixels(kTabTop);
    const int barHeight = tabStrip1_->sizeHint().height();
    tabStrip1_->setGeometry(tabLeft, tabTop, tabWidth, barHeight);
    tabPage_->setGeometry(tabLeft, tabTop + barHeight, tabWidth, tabHeight - barHeight);
    // The picture keeps the same margin all round inside the tab's page.
    const int pictureWidth = static_cast<int>(kPictureWidthShare * tabWidth);
    // On a screen 1920 pixels wide the tab's page is 1881 wide and the picture 1843, so the margin
    // is 19, taken off above and below too.
    const int margin = (tabWidth - pictureWidth) / 2;
    const QRect pictureArea = tabPage_->geometry().adjusted(margin, margin, -margin, -margin);

    // The screen's twips scale: a page looks as the windows around it do.
    const double dotsPerInch = kTwipsPerInch * twipsScaleFactor() / kTwipsPerPixel;
    // At 96 dots per inch a picture 600 pixels high holds 9000 twips. That is less than 11906, so
    // enlarge is about 1.32: the page is drawn 794 pixels high and scaled back to 600.
    const double pageTwips = pictureArea.height() * kTwipsPerInch / dotsPerInch;
    const double enlarge = std::max(1.0, kMinimumPageTwips / pageTwips);
    // Keeps its own model and title, so a page drawn later, when its tab is chosen, still belongs
    // to this preview even if the engine's map has changed since.
    pages_ = PreviewPages{.cells = engine.cells(),
                          .title = frmKivDiagram::diagramTitle(),
                          .drawnSize = pictureArea.size() * enlarge,
                          .shownSize = pictureArea.size(),
                          .dotsPerInch = dotsPerInch};

    // Every page has its tab and its picture at once; a page is drawn when its tab is first chosen.
    const int pageCount = diagramPageCount(cells.diagramUnitCount(), cells.linkMapMode);
    tabStrip1_->setTabText(0, diagramTabCaption(1, cells.linkMapMode));
    // The page count is at least 1, so a model without units still fills the first tab, with a
    // page that has just its title.
    for (int page = 0; page < pageCount; ++page) {
        QLabel* picture = page == 0 ? pictures_[0] : addPicture(page);
        if (page > 0) {
            const QSignalBlocker quiet(tabStrip1_);
            tabStrip1_->addTab(diagramTabCaption(page + 1, cells.linkMapMode));
        }
        picture->setGeometry(pictureArea);
        picture->setVisible(page == 0);
    }
    drawPicture(0);
    pictures_[0]->raise();
}

// The label's pixmap doubles as the mark that its page is drawn, so a page is drawn once per
// preview. Pictures count from 0 and pages from 1, hence the index + 1.
void DiagramPreviewWindow::drawPicture(int index) {
    QLabel* picture = pictures_[index];
    if (!picture->pixmap().isNull())
        return;
    const QImage page =
        drawDiagramPage(pages_.cells, pages_.title, index + 1, pages_.drawnSize, pages_.dotsPerInch);
    picture->setPixmap(
        QPixmap::fromImage(pages_.drawnSize != pages_.shownSize
                               ? page.scaled(pages_.shownSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                               : page));
}

// The caption is read again once DoIt() returns, so the button names the target as it then stands.
void DiagramPreviewWindow::Command1_Click() {
    frmKivDiagram::instance().DoIt(QStringLiteral("Printer"));
    showPrinterCaption();
}

// Leaves the caption to the callback that showEvent() registers.
void DiagramPreviewWindow::Command2_Click() {
    frmKivDiagram::instance().cmdChoosePrinter_Click();
}

// The tab bar reports -1 when it has no current tab; that, or an index without a picture, is
// ignored. Pictures chosen earlier stay visible underneath, and raising the new one covers them.
void DiagramPreviewWindow::TabStrip1_Click(int index) {
    if (index < 0 || index >= pictures_.size())
        return;
    drawPicture(index);
    pictures_[index]->show();
    pictures_[index]->raise();
}

void DiagramPreviewWindow::showPrinterCaption() {
    command1_->setText(frmKivDiagram::printToCaption());
    // A printer's name or a file's path is longer than the design's caption: the button grows with it.
    const QRect design = twipsRect(120, kButtonTop, 3015, kButtonHeight);
    command1_->setGeometry(design.x(), design.y(), std::max(design.width(), command1_->sizeHint().width()),
                           design.height());
    // QRect::right() is the last pixel inside the button, so 1 is added before the gap.
    command2_->move(command1_->geometry().right() + 1 + twipsToPixels(kButtonGap), design.y());
}

void DiagramPreviewWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a shown preview names the printer chosen.
    QPointer<DiagramPreviewWindow> self(this);
    // The QPointer turns null when the window is destroyed, so a call that comes too late does
    // nothing.
    frmKivDiagram::instance().setPrinterChanged([self] {
        if (self)
            self->showPrinterCaption();
    });
}

void DiagramPreviewWindow::hideEvent(QHideEvent* event) {
    frmKivDiagram::instance().setPrinterChanged(nullptr);
    QWidget::hideEvent(event);
}

// Has to run before the engine is asked for a preview. The pages are built ahead of show(), so a
// new window comes up at its final size with its first page drawn.
void installDiagramPreview() {
    frmKivDiagram::instance().setPreview([](const QString& path) {
        DiagramPreviewWindow* window = WindowRegistry::instance<DiagramPreviewWindow>();
        window->showPages(path);
        window->show();
        window->raise();
        window->activateWindow();
    });
}

}  // namespace kestal::radio
