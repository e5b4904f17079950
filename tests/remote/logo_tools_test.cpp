// The logo editor's drawing tools, paint colours and text tool as a user meets them: the mouse on the
// enlarged view in view units, the tool buttons, the colour panel and the "Draw Text" window, checked
// by the pixels of the image, the view, the changed flag and the undo history.
#include "common/window_registry.h"
#include "draw_text_window.h"
#include "icon_edit.h"
#include "logo_edit_window.h"
#include "logo_view.h"
#include "remote_window_support.h"
#include "support/clipped_text.h"
#include "support/recording_message_boxes.h"
#include "support/recording_style_dialogs.h"
#include "support/stub_windows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace kestal::test {
namespace {

constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kGrid = qRgb(64, 64, 0);

class LogoToolsTest : public ::testing::Test {
  protected:
    LogoToolsTest() {
        iconEdit().clearUndoRedo();
        gLogoImageChanged = false;
        displayProbe() = [] { return DisplayMetrics{640, 480, 16}; };
        showLogoEditor();
        editor = WindowRegistry::loaded<LogoEditWindow>();
        view = editor->picContainer();
        snapshots = iconEdit().undoCount();
    }
    ~LogoToolsTest() override {
        gLogoImageChanged = false;
        unloadAllWindows();
        displayProbe() = {};
        iconEdit().clearUndoRedo();
    }

    void tool(const char* name) { click(editor, QString::fromLatin1(name)); }
    void press(Qt::MouseButton button, float x, float y) { view->picContainerMouseDown(button, {}, x, y); }
    void move(Qt::MouseButtons buttons, float x, float y) { view->picContainerMouseMove(buttons, {}, x, y); }
    void release(Qt::MouseButton button, float x, float y) { view->picContainerMouseUp(button, {}, x, y); }
    void drag(Qt::MouseButton button, QPointF from, QPointF to) {
        press(button, float(from.x()), float(from.y()));
        move(button, float(to.x()), float(to.y()));
        release(button, float(to.x()), float(to.y()));
    }
    // The pixels of the image that are not black.
    QSet<QPoint> inked() const {
        QSet<QPoint> points;
        for (int y = 0; y < kLogoHeight; ++y)
            for (int x = 0; x < kLogoWidth; ++x)
                if (editor->image().pixel(x, y) != kBlack)
                    points.insert({x, y});
        return points;
    }
    int newSnapshots() const { return iconEdit().undoCount() - snapshots; }
    QString label(const char* name) const {
        return control<QLabel>(editor, QString::fromLatin1(name))->text();
    }
    // Answers the next "Draw Text" window once it shows.
    void answerTextWindow(std::function<void(DrawTextWindow*)> answer) {
        QTimer::singleShot(0, editor, [answer] {
            auto* window =
                qobject_cast<DrawTextWindow*>(WindowRegistry::byName(QStringLiteral("frmDrawText")));
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(window->isVisible());
            answer(window);
        });
    }

    RecordingMessageBoxes messages;
    LogoEditWindow* editor = nullptr;
    LogoView* view = nullptr;
    int snapshots = 0;
};

TEST_F(LogoToolsTest, TheEditorLoadsWithPixelPaintBlueLeftAndBlackRight) {
    EXPECT_TRUE(editor->tools().paintTool);
    EXPECT_FALSE(editor->tools().eraseMode);
    EXPECT_EQ(editor->leftPaintColour(), kBlue);
    EXPECT_EQ(editor->rightPaintColour(), kBlack);
    auto* paint = control<QToolButton>(editor, "cmdPaint");
    EXPECT_EQ(control<QWidget>(editor, "shSel")->pos(), paint->pos() - QPoint(2, 2));
    EXPECT_EQ(paint->toolTip(), "Pixel Paint");
    EXPECT_EQ(control<QToolButton>(editor, "cmdText")->text(), "A");
    EXPECT_TRUE(control<QToolButton>(editor, "cmdText")->font().bold());
    EXPECT_FALSE(control<QWidget>(editor, "cmdRegion")->isVisible());
    EXPECT_FALSE(view->line2()->isVisible());
    EXPECT_FALSE(view->shape1()->isVisible());
    // The colour panel lies beyond the window, out of sight.
    for (const char* name : {"pic16Color", "picBasic", "picTransparent", "cmdMore", "cmdPicker", "lblRGB"})
        EXPECT_FALSE(editor->rect().intersects(control<QWidget>(editor, name)->geometry())) << name;
    EXPECT_EQ(clippedTexts(editor), QStringList());

    // Painted with the mouse itself: the left button blue, the right one black over it.
    const QPoint cell(view->width() / 2, view->height() / 2);
    QTest::mousePress(view, Qt::LeftButton, {}, cell);
    QTest::mouseMove(view, cell + QPoint(1, 0));
    QTest::mouseRelease(view, Qt::LeftButton, {}, cell + QPoint(1, 0));
    ASSERT_EQ(inked().size(), 1);
    const QPoint pixel = *inked().begin();
    EXPECT_EQ(editor->image().pixel(pixel.x(), pixel.y()), kBlue);
    QTest::mousePress(view, Qt::RightButton, {}, cell);
    QTest::mouseMove(view, cell + QPoint(1, 0));
    QTest::mouseRelease(view, Qt::RightButton, {}, cell + QPoint(1, 0));
    EXPECT_TRUE(inked().isEmpty());
    EXPECT_EQ(newSnapshots(), 2);
}

TEST_F(LogoToolsTest, PaintStrokesFillCellsInsideTheGridOnly) {
    // A press and release alone paint nothing, yet take a snapshot.
    press(Qt::LeftButton, 55, 55);
    release(Qt::LeftButton, 55, 55);
    EXPECT_TRUE(inked().isEmpty());
    EXPECT_EQ(newSnapshots(), 1);
    EXPECT_FALSE(gLogoImageChanged);

    // Along a grid line nothing is painted, but the stroke counts as a change.
    press(Qt::LeftButton, 20, 5);
    for (float y : {5.f, 15.f, 25.f})
        move(Qt::LeftButton, 20, y);
    release(Qt::LeftButton, 20, 25);
    EXPECT_TRUE(inked().isEmpty());
    EXPECT_TRUE(gLogoImageChanged);
    EXPECT_EQ(newSnapshots(), 2);

    // Each move paints the cell under it, and only that: no line joins the moves.
    press(Qt::LeftButton, 15, 15);
    move(Qt::LeftButton, 15, 15);
    move(Qt::LeftButton, 45, 15);
    release(Qt::LeftButton, 45, 15);
    EXPECT_EQ(inked(), (QSet<QPoint>{{1, 1}, {4, 1}}));
    // The view's cell is filled inside its grid lines, without a redraw.
    EXPECT_EQ(view->colourAt(11, 11), kBlue);
    EXPECT_EQ(view->colourAt(19, 19), kBlue);
    EXPECT_EQ(view->colourAt(10, 15), kGrid);
    EXPECT_EQ(view->colourAt(20, 15), kGrid);
    EXPECT_EQ(view->colourAt(25, 15), kBlack);
    EXPECT_EQ(newSnapshots(), 3);
}

TEST_F(LogoToolsTest, TheEraserPaintsBlackWithEitherButton) {
    tool("cmdFlood");
    press(Qt::LeftButton, 5, 5);
    ASSERT_EQ(inked().size(), kLogoPixels);
    tool("cmdErase");
    EXPECT_TRUE(editor->tools().paintTool && editor->tools().eraseMode);
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        const float x = button == Qt::LeftButton ? 5 : button == Qt::RightButton ? 15 : 25;
        press(button, x, 5);
        move(button, x, 5);
        release(button, x, 5);
    }
    EXPECT_EQ(inked().size(), kLogoPixels - 3);
    for (int column : {0, 1, 2})
        EXPECT_EQ(editor->image().pixel(column, 0), kBlack);
}

TEST_F(LogoToolsTest, LinesAndRectanglesAreCommittedOnRelease) {
    // A line whose ends fall in one pixel draws that pixel.
    tool("cmdLine");
    press(Qt::LeftButton, 55, 55);
    release(Qt::LeftButton, 57, 56);
    EXPECT_EQ(inked(), (QSet<QPoint>{{5, 5}}));
    EXPECT_EQ(newSnapshots(), 1);
    EXPECT_TRUE(gLogoImageChanged);

    // The rubber band follows the drag; the line appears only on release.
    press(Qt::LeftButton, 100, 100);
    move(Qt::LeftButton, 130, 100);
    EXPECT_TRUE(view->line2()->isVisible());
    EXPECT_EQ(view->line2()->line(), QLineF(100, 100, 130, 100));
    EXPECT_EQ(inked().size(), 1);
    release(Qt::LeftButton, 130, 100);
    EXPECT_FALSE(view->line2()->isVisible());
    EXPECT_EQ(inked().size(), 5);
    EXPECT_EQ(view->colourAt(125, 105), kBlue);  // drawn afresh

    // A rectangle is the same whichever corner the drag starts from.
    LogoImage forward, backward;
    for (auto [from, to, image] : {std::tuple{QPointF(20, 20), QPointF(60, 40), &forward},
                                   std::tuple{QPointF(60, 40), QPointF(20, 20), &backward}}) {
        editor->picReal()->setLogo(LogoImage());
        tool("cmdRect");
        press(Qt::LeftButton, float(from.x()), float(from.y()));
        move(Qt::LeftButton, float(to.x()), float(to.y()));
        EXPECT_EQ(view->shape1()->bounds(), QRectF(20, 20, 40, 20));
        EXPECT_EQ(view->shape1()->kind(), LogoRubberBand::Kind::Rectangle);
        release(Qt::LeftButton, float(to.x()), float(to.y()));
        EXPECT_FALSE(view->shape1()->isVisible());
        *image = editor->image();
    }
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(inked().size(), 12);  // the outline of 5 x 3 pixels
}

TEST_F(LogoToolsTest, AnEllipseIsCentredOnThePressWithThePreviewsSize) {
    tool("cmdFillCircleDraw");
    press(Qt::LeftButton, 64.5f, 44.5f);
    move(Qt::LeftButton, 104.5f, 124.5f);
    EXPECT_EQ(view->shape1()->bounds(), QRectF(44.5, 4.5, 40, 80));
    EXPECT_EQ(view->shape1()->kind(), LogoRubberBand::Kind::Oval);
    EXPECT_TRUE(view->shape1()->filled());
    release(Qt::LeftButton, 104.5f, 124.5f);
    // Centre (6, 4), semi-axes 2 and 4.
    const QSet<QPoint> area = inked();
    for (QPoint p : {QPoint(6, 4), QPoint(4, 4), QPoint(8, 4), QPoint(6, 0), QPoint(6, 8)})
        EXPECT_TRUE(area.contains(p)) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(3, 4), QPoint(9, 4), QPoint(6, 9)})
        EXPECT_FALSE(area.contains(p)) << p.x() << "," << p.y();
    EXPECT_EQ(newSnapshots(), 1);

    // A press and release with no move take the last preview's size around the new press.
    tool("cmdCircleDraw");
    press(Qt::RightButton, 304.5f, 244.5f);
    editor->setPaintColour(2, kRed);
    release(Qt::RightButton, 304.5f, 244.5f);
    EXPECT_EQ(editor->image().pixel(28, 24), kRed);
    EXPECT_EQ(editor->image().pixel(30, 24), kBlack);  // the outline only
    EXPECT_EQ(newSnapshots(), 2);

    // Less than a cell across: nothing drawn, no snapshot, the preview gone.
    const LogoImage before = editor->image();
    press(Qt::LeftButton, 500, 200);
    move(Qt::LeftButton, 508, 260);
    EXPECT_TRUE(view->shape1()->isVisible());
    release(Qt::LeftButton, 508, 260);
    EXPECT_EQ(editor->image(), before);
    EXPECT_EQ(newSnapshots(), 2);
    EXPECT_FALSE(view->shape1()->isVisible());
    EXPECT_FALSE(editor->tools().ellipseDrag);
}

TEST_F(LogoToolsTest, TheFloodFillsAtThePressAndNothingBeyondTheImage) {
    tool("cmdRect");
    drag(Qt::LeftButton, {200, 100}, {400, 300});
    const int outline = inked().size();
    tool("cmdFlood");
    press(Qt::LeftButton, 960, 250);  // column 96
    release(Qt::LeftButton, 960, 250);
    EXPECT_EQ(inked().size(), outline);
    EXPECT_EQ(newSnapshots(), 2);
    press(Qt::RightButton, 300, 200);
    EXPECT_EQ(inked().size(), outline);  // black on black
    editor->setPaintColour(2, kRed);
    press(Qt::MiddleButton, 300, 200);
    EXPECT_EQ(editor->image().pixel(30, 20), kRed);
    EXPECT_EQ(editor->image().pixel(10, 5), kBlack);  // outside the outline
    EXPECT_EQ(inked().size(), 21 * 21);
    EXPECT_EQ(view->colourAt(305, 205), kRed);
    EXPECT_EQ(newSnapshots(), 4);
}

TEST_F(LogoToolsTest, DragsFarOutsideTheViewAreClippedToTheImage) {
    tool("cmdLine");
    drag(Qt::LeftButton, {5, 5}, {-1e30f, 5});
    EXPECT_EQ(inked(), (QSet<QPoint>{{0, 0}}));
    tool("cmdRect");
    drag(Qt::LeftButton, {955, 475}, {1e9f, 1e9f});
    EXPECT_EQ(inked(), (QSet<QPoint>{{0, 0}, {95, 47}}));
    // Far wide and no height: the centre's whole row.
    tool("cmdFillCircleDraw");
    drag(Qt::LeftButton, {485, 245}, {3e38f, 245});
    EXPECT_EQ(inked().size(), 2 + kLogoWidth);
    EXPECT_EQ(newSnapshots(), 3);
    EXPECT_TRUE(gLogoImageChanged);
}

TEST_F(LogoToolsTest, AMiddleButtonDragDrawsWithTheRightColour) {
    editor->setPaintColour(2, kRed);
    tool("cmdLine");
    const QPoint from(view->width() / 4, view->height() / 4);
    QTest::mousePress(view, Qt::MiddleButton, {}, from);
    QTest::mouseMove(view, from + QPoint(30, 0));
    EXPECT_EQ(view->line2()->colour(), kRed);
    QTest::mouseRelease(view, Qt::MiddleButton, {}, from + QPoint(30, 0));
    ASSERT_FALSE(inked().isEmpty());
    for (QPoint p : inked())
        EXPECT_EQ(editor->image().pixel(p.x(), p.y()), kRed);
}

TEST_F(LogoToolsTest, ThePickerTakesTheViewsColourAndDrawsNothing) {
    tool("cmdErase");
    editor->cmdPickerClick();
    tool("cmdRect");
    EXPECT_TRUE(editor->tools().pickerArmed);  // tool changes leave it armed
    tool("cmdErase");
    // On a grid line the grid's colour is taken.
    press(Qt::RightButton, 30, 12);
    EXPECT_EQ(editor->rightPaintColour(), kGrid);
    EXPECT_FALSE(editor->tools().pickerArmed);
    EXPECT_FALSE(editor->tools().eraseMode);

    // Before a rectangle: the release draws no shape.
    tool("cmdRect");
    click(editor, "cmdPicker");
    press(Qt::LeftButton, 15, 15);
    release(Qt::LeftButton, 45, 45);
    EXPECT_TRUE(inked().isEmpty());
    EXPECT_EQ(editor->leftPaintColour(), kBlack);
    EXPECT_FALSE(gLogoImageChanged);
    EXPECT_EQ(newSnapshots(), 0);

    // Before a line: the release marks a change and redraws, with no snapshot.
    editor->setPaintColour(1, kBlue);
    tool("cmdLine");
    click(editor, "cmdPicker");
    view->fillUnits(31, 31, 9, 9, kRed);  // a stale cell the redraw removes
    press(Qt::LeftButton, 35, 35);
    EXPECT_EQ(editor->leftPaintColour(), kRed);
    release(Qt::LeftButton, 35, 35);
    EXPECT_TRUE(gLogoImageChanged);
    EXPECT_EQ(newSnapshots(), 0);
    EXPECT_EQ(view->colourAt(35, 35), kBlack);
}

TEST_F(LogoToolsTest, TheReadoutsFollowTheMouse) {
    tool("cmdFlood");
    press(Qt::LeftButton, 5, 5);
    move(Qt::NoButton, 1.5f, 9.5f);
    EXPECT_EQ(label("lblMsePos"), "Mouse (X,Y) is 1,1");
    EXPECT_EQ(label("lblRGB"), "R 0 G 0 B 255   -   16711680");
    move(Qt::NoButton, 960, 480);
    EXPECT_EQ(label("lblMsePos"), "Mouse (X,Y) is 97,49");
    EXPECT_EQ(label("lblRGB"), "R 64 G 64 B 0   -   16448");
    // The right swatch lies partly under the left one.
    auto* right = control<QWidget>(editor, "PicMseColorR");
    QTest::mouseMove(right, QPoint(right->width() - 2, right->height() - 2));
    EXPECT_EQ(label("lblRGB"), "R 0 G 0 B 0   -   0");
}

TEST_F(LogoToolsTest, MoreColorsSetsTheButtonsColourAndNeverTheTransparentGrey) {
    RecordingColourDialogs colours;
    auto* more = control<QPushButton>(editor, "cmdMore");
    // Each press is released: a button left down takes the next test's moves for a drag.
    tool("cmdErase");
    colours.cancel();
    QTest::mousePress(more, Qt::LeftButton);
    QTest::mouseRelease(more, Qt::LeftButton);
    EXPECT_EQ(editor->leftPaintColour(), kBlue);
    EXPECT_TRUE(editor->tools().eraseMode);  // a cancel changes nothing
    colours.choose(197 + 256 * 197 + 65536 * 197);
    QTest::mousePress(more, Qt::RightButton);
    QTest::mouseRelease(more, Qt::RightButton);
    EXPECT_EQ(editor->rightPaintColour(), qRgb(196, 196, 196));
    EXPECT_EQ(editor->leftPaintColour(), kBlue);
    EXPECT_FALSE(editor->tools().eraseMode);
    colours.choose(255);
    QTest::mousePress(more, Qt::LeftButton);
    QTest::mouseRelease(more, Qt::LeftButton);
    EXPECT_EQ(editor->leftPaintColour(), kRed);
    ASSERT_EQ(colours.shown().size(), 3);
    EXPECT_TRUE(colours.shown()[0].showCustomColours);
    // The palette boxes give their colour to the button that pressed them.
    QTest::mousePress(control<QWidget>(editor, "picTransparent"), Qt::LeftButton);
    EXPECT_EQ(editor->leftPaintColour(), kBlack);
    QTest::mouseRelease(control<QWidget>(editor, "picTransparent"), Qt::LeftButton);
}

TEST_F(LogoToolsTest, TextIsPrintedAboveAndLeftOfThePressInItsButtonsColour) {
    RecordingFontDialogs fonts;
    tool("cmdText");
    // First use: a larger bold font; the dialog's colour is ignored.
    fonts.choose({QStringLiteral("DejaVu Sans"), 12, true, false, false, false, 0x00FF00});
    answerTextWindow([](DrawTextWindow* window) {
        EXPECT_EQ(window->windowTitle(), "Draw Text");
        EXPECT_EQ(control<QLineEdit>(window, "Text1")->text(), "Text");
        EXPECT_EQ(clippedTexts(window), QStringList());
        control<QLineEdit>(window, "Text1")->setText(QStringLiteral("H"));
        click(window, "cmdFont");
        EXPECT_EQ(control<QLineEdit>(window, "Text1")->palette().color(QPalette::Text).rgb(), kBlue);
        click(window, "cmdOK");
    });
    press(Qt::LeftButton, 105, 205);  // pixel (10, 20)
    EXPECT_FALSE(WindowRegistry::byName("frmDrawText")->isVisible());
    const QSet<QPoint> first = inked();
    ASSERT_FALSE(first.isEmpty());
    QRect bounds;
    for (QPoint p : first) {
        bounds |= QRect(p, QSize(1, 1));
        EXPECT_EQ(editor->image().pixel(p.x(), p.y()), kBlue);  // no smoothed edges
    }
    EXPECT_GE(bounds.left(), 9);
    EXPECT_GE(bounds.top(), 18);
    EXPECT_EQ(newSnapshots(), 1);

    // Again with the right button, two pixels right and one down: the same text and font, kept.
    editor->picReal()->setLogo(LogoImage());
    editor->setPaintColour(2, kRed);
    answerTextWindow([](DrawTextWindow* window) {
        EXPECT_EQ(control<QLineEdit>(window, "Text1")->text(), "H");
        EXPECT_TRUE(control<QLineEdit>(window, "Text1")->font().bold());
        click(window, "cmdOK");
    });
    press(Qt::RightButton, 125, 215);
    QSet<QPoint> shifted;
    for (QPoint p : first)
        shifted.insert(p + QPoint(2, 1));
    EXPECT_EQ(inked(), shifted);
    EXPECT_EQ(editor->image().pixel(shifted.begin()->x(), shifted.begin()->y()), kRed);

    // Cancel prints nothing, yet takes a snapshot and marks a change.
    const LogoImage before = editor->image();
    gLogoImageChanged = false;
    answerTextWindow([](DrawTextWindow* window) { click(window, "cmdCancel"); });
    press(Qt::LeftButton, 305, 305);
    EXPECT_EQ(editor->image(), before);
    EXPECT_EQ(newSnapshots(), 3);
    EXPECT_TRUE(gLogoImageChanged);

    // The close box discards the text; a font dialog failure says so.
    fonts.fail(32755, QStringLiteral("Font error"));
    answerTextWindow([](DrawTextWindow* window) {
        click(window, "cmdFont");
        window->close();
    });
    press(Qt::LeftButton, 305, 305);
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown()[0].text, "Error # 32755 - Font error");
    EXPECT_EQ(editor->image(), before);
    answerTextWindow([](DrawTextWindow* window) {
        EXPECT_EQ(control<QLineEdit>(window, "Text1")->text(), "Text");
        click(window, "cmdCancel");
    });
    press(Qt::LeftButton, 305, 305);

    // Closing the editor closes it.
    ASSERT_NE(WindowRegistry::byName("frmDrawText"), nullptr);
    gLogoImageChanged = false;
    editor->close();
    EXPECT_EQ(WindowRegistry::byName("frmDrawText"), nullptr);
}

TEST_F(LogoToolsTest, ADownloadOrAToolChangeKeepsTheDragsAndThePicker) {
    tool("cmdLine");
    press(Qt::LeftButton, 15, 15);
    editor->cmdPickerClick();
    editor->resetLogoTools();
    EXPECT_TRUE(editor->tools().lineDrag);
    EXPECT_TRUE(editor->tools().pickerArmed);
    EXPECT_FALSE(editor->tools().lineTool);
    EXPECT_FLOAT_EQ(editor->dragStartX(), 15);
}

}  // namespace
}  // namespace kestal::test
