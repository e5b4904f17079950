// The logo editor's drawing side: the tool palette, the paint colours and their panel, and the mouse on
// the enlarged view.
#include "common/colour_dialog.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "draw_text_window.h"
#include "logo_edit_window.h"
#include "logo_raster.h"
#include "logo_view.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <optional>

namespace kestal {

namespace {

// The one colour of the two palette boxes; pressing either of them makes this grey the paint
// colour.
constexpr QRgb kPaletteGrey = qRgb(192, 192, 192);
// A chosen colour is never the transparent grey; this one, a shade darker, is lit on the remote.
constexpr QRgb kTransparentSubstitute = qRgb(196, 196, 196);
// Side of the square pointer pictures in pixels. setViewPointer derives the hot spot from it.
constexpr int kPointerSize = 32;
constexpr int kToolButtonTwips = 330;

// A box of one colour whose mouse presses and moves report the colour under the pointer.
class ColourBox : public QWidget {
  public:
    // The box paints itself through its palette, which needs the background to be filled. Tracking
    // makes moves arrive with no button held, so the readout follows the bare pointer.
    ColourBox(QRgb colour, QWidget* parent) : QWidget(parent) {
        setAutoFillBackground(true);
        setMouseTracking(true);
        setColour(colour);
    }
    // The palette is the only store of the colour. What the box shows and what the drawing tools
    // read back therefore cannot drift apart.
    QRgb colour() const { return palette().color(QPalette::Window).rgb(); }
    void setColour(QRgb colour) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(colour));
        setPalette(palette);
    }
    std::function<void(int button, QRgb colour)> onPress;
    std::function<void(QRgb colour)> onMove;

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        // The handler may be unset: the two current-colour boxes report moves but take no presses.
        if (onPress)
            onPress(mouseButtonValue(event->button()), colour());
    }
    void mouseMoveEvent(QMouseEvent*) override {
        if (onMove)
            onMove(colour());
    }
};

// "More Colors" answers a press of any button, not a click.
class AnyButtonPress : public QPushButton {
  public:
    using QPushButton::QPushButton;
    std::function<void(int button)> onPress;

  protected:
    // The base class is not called, so the button neither goes down nor emits clicked; the handler
    // is its whole answer to the mouse.
    void mousePressEvent(QMouseEvent* event) override {
        if (onPress)
            onPress(mouseButtonValue(event->button()));
    }
};

enum class Glyph { Pencil, Eraser, Line, Flood, FilledOval, Oval, FilledBox, Box, Picker, Hand, Letter };

// The tools' small pictures, drawn rather than stored.
QPixmap glyphPicture(Glyph glyph, int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const qreal m = size / 8.0;
    const QRectF inner(m, m * 2, size - 2 * m, size - 4 * m);
    painter.setPen(QPen(Qt::black, std::max(1.0, size / 16.0)));
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
        // These three share one diagonal. Pencil and picker add a small circle at its lower left
        // end, near the corner where setViewPointer puts the hot spot.
        case Glyph::Pencil:
        case Glyph::Line:
        case Glyph::Picker:
            painter.drawLine(QPointF(m, size - m), QPointF(size - m, m));
            if (glyph != Glyph::Line)
                painter.drawEllipse(QPointF(m * 1.5, size - m * 1.5), m / 2, m / 2);
            break;
        case Glyph::Eraser:
            painter.setBrush(Qt::white);
            painter.drawRect(inner);
            break;
        case Glyph::Flood:
            painter.setBrush(Qt::black);
            painter.drawPolygon(QPolygonF({QPointF(size / 2.0, m), QPointF(size - m, size / 2.0),
                                           QPointF(size / 2.0, size - m), QPointF(m, size / 2.0)}));
            break;
        // The filled shapes only set the brush and fall into the outline case, so a filled shape
        // and its outline have the same bounds.
        case Glyph::FilledOval:
            painter.setBrush(Qt::black);
            [[fallthrough]];
        case Glyph::Oval:
            painter.drawEllipse(inner);
            break;
        case Glyph::FilledBox:
            painter.setBrush(Qt::black);
            [[fallthrough]];
        case Glyph::Box:
            painter.drawRect(inner);
            break;
        case Glyph::Hand:
            painter.drawRoundedRect(inner, m, m);
            break;
        case Glyph::Letter: {
            QFont bold = painter.font();
            bold.setBold(true);
            bold.setPixelSize(size * 3 / 4);
            painter.setFont(bold);
            painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("A"));
            break;
        }
    }
    return picture;
}

// Null when no such button exists. selectTool uses the result at once, so the palette must be
// built before a tool is chosen.
QToolButton* toolButton(const QWidget* window, const char* name) {
    return window->findChild<QToolButton*>(QString::fromLatin1(name));
}

}  // namespace

// Makes the tool buttons from one table, where each entry carries its own click method. The object
// names matter: the click methods find their button by them, and setViewPointer finds the pointer
// pictures the same way.
void LogoEditWindow::buildToolPalette() {
    struct Tool {
        const char* name;
        const char* tip;
        int left, top;
        Glyph glyph;
        void (LogoEditWindow::*click)();
    };
    static const Tool kTools[] = {
        {"cmdPaint", "Pixel Paint", 228, 1008, Glyph::Pencil, &LogoEditWindow::cmdPaintClick},
        {"cmdErase", "Eraser", 636, 1008, Glyph::Eraser, &LogoEditWindow::cmdEraseClick},
        {"cmdLine", "Line", 228, 1416, Glyph::Line, &LogoEditWindow::cmdLineClick},
        {"cmdFlood", "Flood", 636, 1416, Glyph::Flood, &LogoEditWindow::cmdFloodClick},
        {"cmdFillCircleDraw", "Filled Ellipse", 228, 1812, Glyph::FilledOval,
         &LogoEditWindow::cmdFillCircleDrawClick},
        {"cmdCircleDraw", "Ellipse", 636, 1812, Glyph::Oval, &LogoEditWindow::cmdCircleDrawClick},
        {"cmdFillBox", "Filled Rectangle", 228, 2220, Glyph::FilledBox, &LogoEditWindow::cmdFillBoxClick},
        {"cmdRect", "Rectangle", 636, 2220, Glyph::Box, &LogoEditWindow::cmdRectClick},
        {"cmdText", "Text", 240, 2640, Glyph::Letter, &LogoEditWindow::cmdTextClick},
    };
    shSel_ = new QFrame(this);
    shSel_->setObjectName(QStringLiteral("shSel"));
    shSel_->setFrameShape(QFrame::Box);
    shSel_->setLineWidth(2);
    const int buttonSize = twipsToPixels(kToolButtonTwips);
    // Four pixels larger than a button, which leaves a rim of two on each side once selectTool has
    // moved the frame by (-2, -2).
    shSel_->resize(buttonSize + 4, buttonSize + 4);
    // Stays hidden until the first tool is chosen.
    shSel_->hide();
    for (const Tool& tool : kTools) {
        auto* button = placed(new QToolButton(this), QString::fromLatin1(tool.name), tool.left, tool.top,
                              kToolButtonTwips, kToolButtonTwips);
        button->setToolTip(QString::fromLatin1(tool.tip));
        // The text tool shows a real bold letter; the other tools get a drawn icon.
        if (tool.glyph == Glyph::Letter) {
            QFont bold = button->font();
            bold.setBold(true);
            button->setFont(bold);
            button->setText(QStringLiteral("A"));
        } else {
            button->setIcon(glyphPicture(tool.glyph, buttonSize));
            button->setIconSize(QSize(buttonSize - 6, buttonSize - 6));
        }
        connect(button, &QToolButton::clicked, this, tool.click);
    }
    // The region tool is never offered.
    auto* region = placed(new QToolButton(this), QStringLiteral("cmdRegion"), 636, 2628, kToolButtonTwips,
                          kToolButtonTwips);
    region->setToolTip(QStringLiteral("Select Region & Clipboard Functions"));
    region->hide();

    // The pointer images, never seen themselves.
    static const std::pair<const char*, Glyph> kPointers[] = {
        {"picPencil", Glyph::Pencil}, {"picEraser", Glyph::Eraser},      {"picFlood", Glyph::Flood},
        {"picA", Glyph::Letter},      {"picColorpicker", Glyph::Picker}, {"picHand", Glyph::Hand},
    };
    // The labels serve as a store of pictures looked up by name, so a name changed here has to
    // change in the setViewPointer calls too.
    for (const auto& [name, glyph] : kPointers) {
        auto* picture = new QLabel(this);
        picture->setObjectName(QString::fromLatin1(name));
        picture->setPixmap(glyphPicture(glyph, kPointerSize));
        picture->hide();
    }

    lblMsePos_ = placed(new QLabel(this), QStringLiteral("lblMsePos"), 1260, 840, 4000, 255);
}

void LogoEditWindow::buildColourPanel() {
    auto* left = placed(new ColourBox(kLogoLit, this), QStringLiteral("PicMseColor"), 228, 300, 375, 330);
    auto* right = placed(new ColourBox(kLogoUnlit, this), QStringLiteral("PicMseColorR"), 408, 420, 375, 330);
    // The two boxes overlap: the left one reaches to 603 across and 630 down, the right one starts
    // at 408 and 420. Raising the left box keeps it whole, as the right one was made later and
    // would cover it.
    left->raise();
    // Both members must point to a ColourBox, since the paint-colour methods cast them without a
    // test.
    picMseColor_ = left;
    picMseColorR_ = right;

    // The colour panel lies beyond the window's client area: only the picker's button is reached, by
    // the keyboard.
    lblRGB_ = placed(new QLabel(this), QStringLiteral("lblRGB"), 11820, 4380, 3000, 255);
    placed(new QLabel(QStringLiteral("Current Paint Color"), this), QStringLiteral("Label1"), 11820, 120,
           2400, 255);
    placed(new QLabel(QStringLiteral("The 16 Named Colors."), this), QStringLiteral("Label4_0"), 11820, 480,
           2400, 255);
    placed(new QLabel(QStringLiteral("Some Basic Colors."), this), QStringLiteral("Label4_1"), 11820, 1440,
           2400, 255);
    placed(new QLabel(QStringLiteral("Click a color below to Change Current Paint Color."), this),
           QStringLiteral("Label4_2"), 11820, 5160, 4800, 255);
    placed(new QLabel(QStringLiteral("The Color             Will be transparent in the Saved Icon. "
                                     "RGB(197, 197, 197)"),
                      this),
           QStringLiteral("Label5"), 11820, 2760, 6000, 255);
    auto* sixteen =
        placed(new ColourBox(kPaletteGrey, this), QStringLiteral("pic16Color"), 11820, 780, 2400, 600);
    auto* basic =
        placed(new ColourBox(kPaletteGrey, this), QStringLiteral("picBasic"), 11820, 1740, 2400, 600);
    auto* transparent =
        placed(new ColourBox(kLogoUnlit, this), QStringLiteral("picTransparent"), 11820, 2400, 375, 330);
    auto* more = placed(new AnyButtonPress(QStringLiteral("More Colors"), this), QStringLiteral("cmdMore"),
                        11820, 3300, 1500, 375);
    auto* picker = placed(new QPushButton(QStringLiteral("Pick Color From Image"), this),
                          QStringLiteral("cmdPicker"), 11820, 3780, 2400, 375);

    const auto showReadout = [this](QRgb colour) { lblRGB_->setText(colourReadoutText(colour)); };
    // All five boxes feed the readout, but only the three of the panel change a paint colour when
    // pressed. The other two show the current choice.
    for (ColourBox* box : {left, right, sixteen, basic, transparent})
        box->onMove = showReadout;
    for (ColourBox* box : {sixteen, basic, transparent})
        box->onPress = [this](int button, QRgb colour) { setPaintColour(button, colour); };
    // Keeps the Tab key from reaching this button, which leaves the picker as the one control of
    // the panel open to the keyboard.
    more->setFocusPolicy(Qt::NoFocus);
    // The mouse button is passed on so that the dialog's colour lands in the box belonging to it.
    more->onPress = [this](int button) { cmdMoreMouseDown(button); };
    connect(picker, &QPushButton::clicked, this, [this] { cmdPickerClick(); });
}

QRgb LogoEditWindow::leftPaintColour() const {
    return static_cast<ColourBox*>(picMseColor_)->colour();
}

QRgb LogoEditWindow::rightPaintColour() const {
    return static_cast<ColourBox*>(picMseColorR_)->colour();
}

// Button 1 sets the left colour, and any other value the right one. colourOfEvent divides them the
// same way, so a colour picked with a button is the one that button draws with.
void LogoEditWindow::setPaintColour(int button, QRgb colour) {
    static_cast<ColourBox*>(button == 1 ? picMseColor_ : picMseColorR_)->setColour(colour);
}

QRgb LogoEditWindow::colourOfEvent(int button) const {
    return button == 1 ? leftPaintColour() : rightPaintColour();
}

// Reads the enlarged view and not the logo image, so the answer is the colour the user sees under
// the pointer, in view coordinates.
QRgb LogoEditWindow::viewColourAt(float x, float y) const {
    return picContainer_->colourAt(viewUnit(x), viewUnit(y));
}

// Only arms the picker. The next press in the view takes a colour instead of drawing, and
// picContainerMouseDown disarms it again.
void LogoEditWindow::cmdPickerClick() {
    tools_.pickerArmed = true;
    setViewPointer(QStringLiteral("picColorpicker"));
}

void LogoEditWindow::cmdMoreMouseDown(int button) {
    ColourDialogRequest request;
    request.colour = 0;
    request.showCustomColours = true;
    const ColourDialogAnswer answer = showColourDialog(request);
    // A cancelled dialog changes nothing, erase mode included.
    if (answer.outcome != DialogOutcome::Chosen)
        return;
    // Stored colours are red + 256 x green + 65536 x blue.
    const quint32 value = answer.colour;
    // The bytes are taken apart from the lowest up and put together anew, because QRgb has red
    // above blue. A value of 65535 is 255 + 256 x 255: red and green full, blue 0, which is
    // yellow.
    QRgb colour = qRgb(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
    if (colour == kLogoTransparent)
        colour = kTransparentSubstitute;
    setPaintColour(button, colour);
    // In erase mode paintStep ignores the chosen colour. Ending it here turns the eraser into the
    // pixel brush, as both run on paintTool.
    tools_.eraseMode = false;
}

void LogoEditWindow::setViewPointer(const QString& picture) {
    // The hot spot is the lower left corner, (0, 31) for a 32-pixel picture. An unknown name
    // leaves the pointer as it was.
    if (auto* image = findChild<QLabel*>(picture))
        picContainer_->setCursor(QCursor(image->pixmap(), 0, kPointerSize - 1));
}

// Drops the chosen tool and erase mode but carries five flags over. An armed picker thus survives
// a change of tool, and the next press still picks a colour.
void LogoEditWindow::resetLogoTools() {
    const bool pickerArmed = tools_.pickerArmed;
    const bool paintStroke = tools_.paintStroke;
    const bool lineDrag = tools_.lineDrag, boxDrag = tools_.boxDrag, ellipseDrag = tools_.ellipseDrag;
    tools_ = LogoToolFlags{};
    tools_.pickerArmed = pickerArmed;
    tools_.paintStroke = paintStroke;
    tools_.lineDrag = lineDrag;
    tools_.boxDrag = boxDrag;
    tools_.ellipseDrag = ellipseDrag;
    // The view is blanked and then drawn again by PaintDown.
    picContainer_->clear(kLogoUnlit);
    PaintDown();
}

// The common part of choosing a tool. The reset has to come first, as it clears the tool flags and
// would wipe out the new one.
void LogoEditWindow::selectTool(QToolButton* button, bool LogoToolFlags::*flag, const QString& pointer) {
    resetLogoTools();
    tools_.*flag = true;
    // The offset matches the frame's four extra pixels, so the rim is even around the button.
    shSel_->move(button->pos() - QPoint(2, 2));
    shSel_->show();
    // Under its button the frame shows only as a rim and does not take the button's clicks.
    shSel_->stackUnder(button);
    picContainer_->setFocus();
    setViewPointer(pointer);
}

// Rectangles and ellipses share one preview shape, so its kind and filling are set at each choice.
// commitEllipse reads ellipseFilled_, while commitRectangle goes by the tool flag.
void LogoEditWindow::setShapeTool(bool oval, bool solid) {
    picContainer_->shape1()->setKind(oval ? LogoRubberBand::Kind::Oval : LogoRubberBand::Kind::Rectangle);
    picContainer_->shape1()->setFilled(solid);
    ellipseFilled_ = solid;
}

void LogoEditWindow::cmdPaintClick() {
    selectTool(toolButton(this, "cmdPaint"), &LogoToolFlags::paintTool, QStringLiteral("picPencil"));
}

void LogoEditWindow::cmdEraseClick() {
    selectTool(toolButton(this, "cmdErase"), &LogoToolFlags::paintTool, QStringLiteral("picEraser"));
    // The eraser is the pixel brush with this flag on. It must be set after selectTool, whose
    // reset turns it off.
    tools_.eraseMode = true;
}

void LogoEditWindow::cmdLineClick() {
    selectTool(toolButton(this, "cmdLine"), &LogoToolFlags::lineTool, QStringLiteral("picPencil"));
}

void LogoEditWindow::cmdFloodClick() {
    selectTool(toolButton(this, "cmdFlood"), &LogoToolFlags::floodTool, QStringLiteral("picFlood"));
}

void LogoEditWindow::cmdFillCircleDrawClick() {
    selectTool(toolButton(this, "cmdFillCircleDraw"), &LogoToolFlags::filledEllipseTool,
               QStringLiteral("picPencil"));
    setShapeTool(true, true);
}

void LogoEditWindow::cmdCircleDrawClick() {
    selectTool(toolButton(this, "cmdCircleDraw"), &LogoToolFlags::ellipseTool, QStringLiteral("picPencil"));
    setShapeTool(true, false);
}

void LogoEditWindow::cmdFillBoxClick() {
    selectTool(toolButton(this, "cmdFillBox"), &LogoToolFlags::filledRectTool, QStringLiteral("picPencil"));
    setShapeTool(false, true);
}

void LogoEditWindow::cmdRectClick() {
    selectTool(toolButton(this, "cmdRect"), &LogoToolFlags::rectTool, QStringLiteral("picPencil"));
    setShapeTool(false, false);
}

void LogoEditWindow::cmdTextClick() {
    selectTool(toolButton(this, "cmdText"), &LogoToolFlags::textTool, QStringLiteral("picA"));
}

// Starts the chosen tool's work. Text and flood finish within the press; lines, boxes and ellipses
// note where it fell and wait for the release; the brush waits for moves. With no tool chosen,
// nothing happens.
void LogoEditWindow::picContainerMouseDown(int button, float x, float y) {
    // The picker goes before any tool and serves for one press. The colour goes to the box of the
    // button pressed, and the return keeps the press from drawing as well.
    if (tools_.pickerArmed) {
        setPaintColour(button, viewColourAt(x, y));
        setViewPointer(QStringLiteral("picPencil"));
        tools_.eraseMode = false;
        tools_.pickerArmed = false;
        return;
    }
    if (tools_.textTool) {
        drawTextAt(button, x, y);
    } else if (tools_.floodTool) {
        floodAt(button, x, y);
    } else if (tools_.lineTool || tools_.rectTool || tools_.filledRectTool || tools_.ellipseTool ||
               tools_.filledEllipseTool) {
        if (tools_.lineTool)
            tools_.lineDrag = true;
        else if (tools_.rectTool || tools_.filledRectTool)
            tools_.boxDrag = true;
        else
            tools_.ellipseDrag = true;
        // Kept in view coordinates, as the preview needs them. The commit methods turn them into
        // logo pixels.
        dragStartX_ = x;
        dragStartY_ = y;
    } else if (tools_.paintTool) {
        // The press itself draws nothing; the moves that follow paint through paintStep.
        tools_.paintStroke = true;
    }
}

// Updates the readouts at every move and then serves a running drag. Lines, boxes and ellipses
// only move a preview here, with the logo untouched until the release, whereas the brush draws at
// once.
void LogoEditWindow::picContainerMouseMove(int button, float x, float y) {
    lblMsePos_->setText(mousePositionText(x, y));
    lblRGB_->setText(colourReadoutText(viewColourAt(x, y)));
    setViewPointer(QStringLiteral("picPencil"));
    if (tools_.pickerArmed || tools_.floodTool)
        return;
    const QRgb colour = colourOfEvent(button);
    LogoRubberBand* shape = picContainer_->shape1();
    const float width = std::abs(x - dragStartX_), height = std::abs(y - dragStartY_);
    if (tools_.lineDrag) {
        LogoRubberBand* line = picContainer_->line2();
        line->setLine(QLineF(dragStartX_, dragStartY_, x, y));
        line->setColour(colour);
        line->show();
    } else if ((tools_.rectTool || tools_.filledRectTool) && tools_.boxDrag) {
        // The smaller coordinates become the corner, so a drag in any direction gives a proper
        // rectangle. From (100, 80) to (60, 120) the corner is (60, 80), with width and height 40.
        shape->setBounds(
            QRectF(x > dragStartX_ ? dragStartX_ : x, y > dragStartY_ ? dragStartY_ : y, width, height));
        shape->setColour(colour);
        shape->show();
    } else if ((tools_.ellipseTool || tools_.filledEllipseTool) && tools_.ellipseDrag) {
        // Centred on the press, so the pointer lies outside it at twice the half-width.
        shape->setBounds(QRectF(dragStartX_ - width / 2, dragStartY_ - height / 2, width, height));
        shape->setColour(colour);
        shape->show();
    } else if (tools_.paintTool && tools_.paintStroke) {
        paintStep(button, x, y);
    }
}

// Ends what the press began, by tool. For boxes and ellipses a release without a press before it
// draws nothing, as their drag flag is tested first.
void LogoEditWindow::picContainerMouseUp(int button, float x, float y) {
    if (tools_.pickerArmed || tools_.floodTool)
        return;
    if (tools_.lineTool) {
        commitLine(button, x, y);
    } else if (tools_.rectTool || tools_.filledRectTool) {
        if (tools_.boxDrag)
            commitRectangle(button, x, y);
    } else if (tools_.ellipseTool || tools_.filledEllipseTool) {
        if (tools_.ellipseDrag)
            commitEllipse(button);
    } else if (tools_.paintTool) {
        tools_.paintStroke = false;
        // One snapshot for the whole stroke, so undoing takes back the stroke and not single
        // cells.
        pushUndo();
    }
}

void LogoEditWindow::paintStep(int button, float x, float y) {
    gLogoImageChanged = true;
    // The eraser paints with the unlit colour, whichever button is held.
    const QRgb colour = tools_.eraseMode ? kLogoUnlit : colourOfEvent(button);
    const std::optional<QPoint> cell = paintedCell(x, y);
    // No cell means there is nothing to paint at this position; the stroke stays active and goes
    // on with the next move.
    if (!cell)
        return;
    // Inside the grid lines, so the view needs no redraw.
    constexpr int kUnits = LogoView::kUnitsPerPixel;
    // A cell starts at a multiple of kUnits, where its grid line runs. Starting one unit further
    // and filling kUnits - 1 leaves the lines standing: cell (3, 2) begins at 3 x kUnits + 1 and 2
    // x kUnits + 1.
    picContainer_->fillUnits(kUnits * cell->x() + 1, kUnits * cell->y() + 1, kUnits - 1, kUnits - 1, colour);
    // View and logo are written together; otherwise the next PaintDown would lose what the stroke
    // showed.
    picReal_->editLogo().setPixel(cell->x(), cell->y(), colour);
}

void LogoEditWindow::commitLine(int button, float x, float y) {
    gLogoImageChanged = true;
    // Only a started drag has a valid starting point, so only then is a line drawn and a snapshot
    // taken.
    if (tools_.lineDrag) {
        drawLogoLine(picReal_->editLogo(), pixelOfPoint(dragStartX_, dragStartY_), pixelOfPoint(x, y),
                     colourOfEvent(button));
        pushUndo();
    }
    // Also without a drag: the view is drawn afresh though nothing changed.
    PaintDown();
    tools_.lineDrag = false;
    picContainer_->line2()->hide();
}

// Draws between the press and the release, not from the preview's bounds. The caller has made sure
// that a drag is running, so the start point belongs to it.
void LogoEditWindow::commitRectangle(int button, float x, float y) {
    gLogoImageChanged = true;
    drawLogoRectangle(picReal_->editLogo(), pixelOfPoint(dragStartX_, dragStartY_), pixelOfPoint(x, y),
                      colourOfEvent(button), tools_.filledRectTool);
    picContainer_->shape1()->hide();
    tools_.boxDrag = false;
    finishDrawing();
}

void LogoEditWindow::commitEllipse(int button) {
    gLogoImageChanged = true;
    // The size the preview got at its last move, centred on this drag's press.
    const QRectF preview = picContainer_->shape1()->bounds();
    // The preview's width and height go through the same conversion as a position, which turns
    // view units into logo pixels.
    const QPoint size = pixelOfPoint(float(preview.width()), float(preview.height()));
    const QPoint centre = pixelOfPoint(dragStartX_, dragStartY_);
    picContainer_->shape1()->hide();
    tools_.ellipseDrag = false;
    // An ellipse less than one pixel wide is not drawn and leaves no snapshot. The preview is
    // hidden and the drag ended before this test, so neither is left over.
    if (size.x() == 0)
        return;
    // Dividing by 2.0 keeps halves: a width of 5 pixels gives a half-width of 2.5, not 2.
    drawLogoEllipse(picReal_->editLogo(), centre, size.x() / 2.0, size.y() / 2.0, colourOfEvent(button),
                    ellipseFilled_);
    finishDrawing();
}

void LogoEditWindow::floodAt(int button, float x, float y) {
    gLogoImageChanged = true;
    floodLogo(picReal_->editLogo(), pixelOfPoint(x, y), colourOfEvent(button));
    finishDrawing();
}

// Hands the place to the text window through two globals in logo pixels, and the image and colour
// through prepare. Both must be set before exec, which returns only when the window is closed.
void LogoEditWindow::drawTextAt(int button, float x, float y) {
    gLogoImageChanged = true;
    const QPoint pixel = pixelOfPoint(x, y);
    gLogoTextX = float(pixel.x());
    gLogoTextY = float(pixel.y());
    QPointer<DrawTextWindow> text = WindowRegistry::instance<DrawTextWindow>();
    text->prepare(picReal_, colourOfEvent(button));
    text->setWindowModality(Qt::ApplicationModal);
    // exec runs an event loop of its own, in which this editor may be destroyed; finishDrawing
    // would then use a dead object.
    QPointer<LogoEditWindow> self(this);
    text->exec();
    // A snapshot whether the text was printed or cancelled.
    if (self)
        finishDrawing();
}

// Called after the image has changed, so the snapshot holds the new state. Line drawing makes the
// two calls itself because it redraws even when there is nothing to record.
void LogoEditWindow::finishDrawing() {
    pushUndo();
    PaintDown();
}

void LogoEditWindow::mouseMoveEvent(QMouseEvent* event) {
    // Over the window's own background the readouts go blank.
    lblRGB_->clear();
    lblMsePos_->clear();
    // The pointer has left the file tools too, so they go back to their normal look.
    showFileToolsNormal();
    ReloadingWindow::mouseMoveEvent(event);
}

}  // namespace kestal
