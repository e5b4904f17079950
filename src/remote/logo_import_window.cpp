/*
 * Lets the user cut a part out of a large picture and turns it into a logo image, while the caller
 * waits in a local event loop. A drag on the picture feeds a selection object; its release hands
 * over a rectangle, from which both previews are rebuilt. The import button emits the checked
 * preview as a logo and closes the window. Closing deletes the frame and the deletion ends the
 * loop, so the result has to be emitted before the close.
 */
#include "logo_import_window.h"

#include "common/message_box.h"
#include "common/number_text.h"
#include "common/twips_placement.h"
#include "logo_import.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <functional>

namespace kestal {

namespace {

// The sizes down to the first viewport's are in twips and go through a conversion before use;
// kViewportBorder alone is in pixels.
constexpr int kFrameWidth = 6780;
constexpr int kFrameHeight = 5865;
constexpr int kScrollWidth = 6795;
constexpr int kScrollHeight = 4665;
constexpr int kSelectHeight = 1050;
constexpr int kFirstViewportWidth = 6450;
constexpr int kFirstViewportHeight = 4185;
constexpr int kViewportBorder = 2;

}  // namespace

// The picture at its own size, one widget pixel a picture pixel, with the selection outline over it.
class ImportPicture : public QWidget {
  public:
    ImportPicture(const QImage& picture, QWidget* parent)
        : QWidget(parent), picture_(picture), selection_(picture.size()) {
        resize(picture.size());
        shRect_ = new QFrame(this);
        shRect_->setObjectName(QStringLiteral("shRect"));
        shRect_->setFrameShape(QFrame::Box);
        shRect_->setStyleSheet(
            QStringLiteral("QFrame { border: 1px dashed white; background: transparent; }"));
        // The outline lies over the picture, so it must let the mouse through: press, move and
        // release then reach the picture itself, in its own coordinates.
        shRect_->setAttribute(Qt::WA_TransparentForMouseEvents);
        shRect_->hide();
    }

    const QImage& picture() const { return picture_; }
    // Called at each release, also with no rectangle when the drag gave none, so the receiver has
    // to test for that.
    std::function<void(std::optional<QRect>)> onRelease;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, picture_);
    }
    void mousePressEvent(QMouseEvent* event) override {
        selection_.press(event->position());
        showOutline();
    }
    // Mouse tracking is left off, so Qt delivers moves here only while a button is held, that is
    // during a drag.
    void mouseMoveEvent(QMouseEvent* event) override {
        selection_.move(event->position());
        showOutline();
    }
    // The outline is not touched here: it stays as the last press or move left it and goes on
    // marking the chosen part.
    void mouseReleaseEvent(QMouseEvent*) override {
        const std::optional<QRect> cut = selection_.release();
        if (onRelease)
            onRelease(cut);
    }

  private:
    void showOutline() {
        shRect_->setGeometry(selection_.outline().toRect());
        shRect_->setVisible(selection_.outlineShown());
    }

    QImage picture_;
    ImportSelection selection_;
    QFrame* shRect_;
};

// A preview box: 96 x 48 units drawn over its inside, black until a selection is made.
class ImportPreview : public QFrame {
  public:
    explicit ImportPreview(QWidget* parent) : QFrame(parent), image_(aspectPreview(QImage())) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(1);
    }
    const QImage& image() const { return image_; }
    void setImage(const QImage& image) {
        image_ = image;
        update();
    }

  protected:
    // The base class draws the sunken border first; the image is then scaled into the contents
    // rectangle, which leaves that border uncovered.
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter painter(this);
        painter.drawImage(contentsRect(), image_);
    }

  private:
    QImage image_;
};

// The three build steps depend on their order: buildSelect places its panel by the height of
// frmScroll_, and layOutScroll measures the widgets that buildScroll made. The release handler set
// in buildScroll uses previews that exist only after buildSelect, which is sound because no mouse
// event arrives before the constructor is done.
LogoImportFrame::LogoImportFrame(const QImage& picture, QWidget* editor) : QWidget(editor, Qt::Window) {
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("Click and Drag to Select area to import."));
    setWindowModality(Qt::WindowModal);
    // close() has to delete the frame, because importLogoPicture waits for its destroyed signal.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twipsToPixels(kFrameWidth), twipsToPixels(kFrameHeight));
    buildScroll(picture);
    buildSelect();
    layOutScroll();
}

// The border is taken off on both sides, 2 x 2 = 4 pixels from the width and from the height;
// buildScroll adds the same amount back for the outer frame.
QSize LogoImportFrame::firstViewportInside() {
    return {twipsToPixels(kFirstViewportWidth) - 2 * kViewportBorder,
            twipsToPixels(kFirstViewportHeight) - 2 * kViewportBorder};
}

void LogoImportFrame::buildScroll(const QImage& picture) {
    frmScroll_ = placed(new QWidget(this), QStringLiteral("frmScroll"), 0, 0, kScrollWidth, kScrollHeight);
    picOuter_ = new QFrame(frmScroll_);
    picOuter_->setObjectName(QStringLiteral("picOuter"));
    picOuter_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picOuter_->setLineWidth(kViewportBorder);
    picOuter_->setGeometry(QRect(QPoint(0, 0), firstViewportInside() + QSize(2, 2) * kViewportBorder));
    // The picture moves inside the viewport's border, which stays drawn around it.
    auto* inside = new QWidget(picOuter_);
    inside->setGeometry(picOuter_->contentsRect());
    inside->setObjectName(QStringLiteral("picOuterInside"));
    picInner_ = new ImportPicture(picture, inside);
    picInner_->setObjectName(QStringLiteral("picInner"));
    picInner_->move(importPictureOrigin(firstViewportInside(), picture.size()));
    picInner_->onRelease = [this](std::optional<QRect> cut) {
        // A release without a rectangle leaves the earlier previews and selectionMade_ as they
        // are, so a former selection can still be imported.
        if (!cut)
            return;
        // One widget pixel is one picture pixel, so the rectangle cuts the picture without any
        // scaling, however far it is scrolled.
        const QImage part = picInner_->picture().copy(*cut);
        picRatio_->setImage(aspectPreview(part));
        // The namespace is spelled out because the member fillPreview() would otherwise hide the
        // free function of that name.
        picFill_->setImage(kestal::fillPreview(part));
        selectionMade_ = true;
    };

    hbarScroller_ = new QScrollBar(Qt::Horizontal, frmScroll_);
    hbarScroller_->setObjectName(QStringLiteral("hbarScroller"));
    vbarScroller_ = new QScrollBar(Qt::Vertical, frmScroll_);
    vbarScroller_->setObjectName(QStringLiteral("vbarScroller"));
    // The bars' value is how far the picture is scrolled, live while a bar is dragged.
    connect(hbarScroller_, &QScrollBar::valueChanged, this,
            [this](int value) { picInner_->move(-value, picInner_->y()); });
    // Each bar sets one coordinate and keeps the other as it is, so scrolling along one axis does
    // not disturb the position on the other.
    connect(vbarScroller_, &QScrollBar::valueChanged, this,
            [this](int value) { picInner_->move(picInner_->x(), -value); });
}

void LogoImportFrame::layOutScroll() {
    // What the frame's border adds to its contents, measured from the widget; the picture needs
    // this much more than its own size to be seen whole.
    const QSize border = picOuter_->size() - picOuter_->contentsRect().size();
    const QSize bars(vbarScroller_->sizeHint().width(), hbarScroller_->sizeHint().height());
    const ImportViewLayout layout = layOutImportView(frmScroll_->size(), border + picInner_->size(), bars);
    picOuter_->setGeometry(QRect(QPoint(0, 0), layout.viewport));
    QWidget* inside = picInner_->parentWidget();
    // The inside widget has no layout to follow its frame, so it is resized by hand, and before
    // the ranges below are taken from its size.
    inside->setGeometry(picOuter_->contentsRect());
    hbarScroller_->setGeometry(0, layout.viewport.height(), layout.viewport.width(), bars.height());
    hbarScroller_->setVisible(layout.horizontalBar);
    vbarScroller_->setGeometry(layout.viewport.width(), 0, bars.width(), layout.viewport.height());
    vbarScroller_->setVisible(layout.verticalBar);
    // A step of a fifth of the viewport, a page of all of it.
    const auto setRange = [](QScrollBar* bar, int insideLength, int pictureLength) {
        // The range ends where the picture's far edge meets the viewport's: with 440 pixels inside
        // and a picture of 600 the value runs from 0 to 160, and a single step is 88. A picture
        // that fits gets the range 0 to 0, so its bar cannot move it from its starting place.
        bar->setRange(0, std::max(0, pictureLength - insideLength));
        bar->setPageStep(insideLength);
        bar->setSingleStep(std::max(1, int(roundHalfEven(insideLength / 5.0))));
    };
    setRange(hbarScroller_, inside->width(), picInner_->width());
    setRange(vbarScroller_, inside->height(), picInner_->height());
}

void LogoImportFrame::buildSelect() {
    frmSelect_ = new QWidget(this);
    frmSelect_->setObjectName(QStringLiteral("frmSelect"));
    frmSelect_->setGeometry(0, frmScroll_->height(), frmScroll_->width(), twipsToPixels(kSelectHeight));
    auto* label1 = placed(new QLabel(QStringLiteral("Image is larger than 96X48 pixels. Click and Drag to "
                                                    "Select area to import."),
                                     frmSelect_),
                          QStringLiteral("Label1"), 60, 60, 2340, 900);
    label1->setWordWrap(true);
    // Both radio buttons are children of this box, and Qt keeps sibling radio buttons exclusive,
    // so checking one clears the other.
    auto* frame1 = placed(new QGroupBox(QStringLiteral("Check Image to Import"), frmSelect_),
                          QStringLiteral("Frame1"), 2460, 0, 2940, 1020);
    picRatio_ = placed(new ImportPreview(frame1), QStringLiteral("picRatio"), 120, 210, 1176, 576);
    optRatio_ = placed(new QRadioButton(QStringLiteral("Aspect Ratio"), frame1), QStringLiteral("OptRatio"),
                       120, 790, 1380, 225);
    picFill_ = placed(new ImportPreview(frame1), QStringLiteral("picFill"), 1620, 210, 1176, 576);
    optFill_ = placed(new QRadioButton(QStringLiteral("Fill"), frame1), QStringLiteral("OptFill"), 1620, 790,
                      1176, 225);
    // One choice is set from the start, so command1Click need only ask this button and can take
    // the other preview otherwise.
    optRatio_->setChecked(true);
    command1_ = placed(new QPushButton(QStringLiteral("Import"), frmSelect_), QStringLiteral("Command1"),
                       5520, 330, 1080, 375);
    connect(command1_, &QPushButton::clicked, this, [this] { command1Click(); });
}

const QImage& LogoImportFrame::ratioPreview() const {
    return picRatio_->image();
}

const QImage& LogoImportFrame::fillPreview() const {
    return picFill_->image();
}

void LogoImportFrame::command1Click() {
    // Until a drag has given a rectangle the previews hold only their starting image, so the
    // import is refused and the window stays open.
    if (!selectionMade_) {
        showMessage(QStringLiteral("Select an Area to Import."));
        return;
    }
    const QImage& chosen = optRatio_->isChecked() ? picRatio_->image() : picFill_->image();
    // The connected slot stores the logo during this call. After close() the waiting loop may end,
    // and a result sent then would come too late.
    emit imported(logoOfPreview(chosen));
    close();
}

void LogoImportFrame::closeEvent(QCloseEvent* event) {
    // Set on both ways out, after an import and when the user just closes the window;
    // importLogoPicture clears it again once its loop has ended.
    gLogoImportDone = true;
    QWidget::closeEvent(event);
}

std::optional<LogoImage> importLogoPicture(const QImage& picture, QWidget* editor) {
    std::optional<LogoImage> result;
    QEventLoop loop;
    // The frame deletes itself on closing, so it is held by a pointer that turns null at that
    // moment instead of dangling.
    QPointer<LogoImportFrame> frame = new LogoImportFrame(picture, editor);
    // The loop is the connection's context object. It is declared after `result` and so destroyed
    // before it, which ends the connection while the captured reference is still valid.
    QObject::connect(frame, &LogoImportFrame::imported, &loop,
                     [&result](const LogoImage& image) { result = image; });
    QObject::connect(frame, &QObject::destroyed, &loop, &QEventLoop::quit);
    frame->show();
    // If the frame were already gone here, its destroyed signal would have come before the loop
    // started, and exec() would then wait without end.
    if (frame)
        loop.exec();
    gLogoImportDone = false;
    return result;
}

}  // namespace kestal
